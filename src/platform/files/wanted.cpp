#include "platform/files/wanted.h"

#include <stdexcept>

namespace brevak {

Size Size::any() {
    Size size(std::uint64_t{0});
    size.any_ = true;
    return size;
}

Size Size::atMost(Size size) {
    size.bound_ = true;
    return size;
}

Size operator*(Size size, const Size& factor) {
    if (size.added_ != 0 || factor.added_ != 0 || size.any_ || factor.any_ || size.bound_ || factor.bound_) {
        throw std::logic_error("Only named sizes are multiplied");
    }
    size.factors_.insert(size.factors_.end(), factor.factors_.begin(), factor.factors_.end());
    return size;
}

Size operator+(Size size, std::uint64_t more) {
    size.added_ += more;
    return size;
}

std::uint64_t Size::of(const std::vector<std::uint64_t>& sizes) const {
    if (factors_.empty()) return added_;
    // Beyond any dimension that a file can hold, the product stays as large as it can be.
    std::uint64_t product = 1;
    for (const std::uint64_t size : sizes) {
        if (__builtin_mul_overflow(product, size, &product)) return UINT64_MAX;
    }
    return product > UINT64_MAX - added_ ? UINT64_MAX : product + added_;
}

const Wanted& Wanted::item() const {
    return kind == Kind::List && !items.empty() ? items.front() : Anything;
}

const Wanted Wanted::Anything{};
const Wanted Wanted::NumericMatrix{.kind = Kind::Data};

}  // namespace brevak
