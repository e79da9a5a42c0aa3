#include "platform/numeric/progress.h"

#include <utility>

namespace brevak {
namespace {

thread_local const std::atomic<bool>* abandonedCall = nullptr;

}  // namespace

bool longCallAbandoned() {
    return abandonedCall != nullptr && abandonedCall->load(std::memory_order_relaxed);
}

const std::atomic<bool>* longCallFlag() {
    return abandonedCall;
}

AbandonableCall::AbandonableCall(const std::atomic<bool>& abandoned)
    : outer_(std::exchange(abandonedCall, &abandoned)) {}

AbandonableCall::~AbandonableCall() {
    abandonedCall = outer_;
}

Progress& Progress::none() {
    static Progress stateless;
    return stateless;
}

}  // namespace brevak
