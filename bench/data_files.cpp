#include "budget.h"
#include "platform/numeric/random.h"
#include "shell/data/readers.h"
#include "shell/data/saveascii.h"
#include "support/fixtures.h"

namespace brevak {
namespace {

BUDGET(read_text_100000x50, 300) {
    const test::ScratchFolder folder;
    saveascii(folder / "data.txt", Random(1).uniformMatrix(100'000, 50));
    for (auto _ : state) benchmark::DoNotOptimize(loadascii(folder / "data.txt"));
}

BUDGET(write_text_100000x50, 600) {
    const test::ScratchFolder folder;
    const arma::mat data = Random(1).uniformMatrix(100'000, 50);
    for (auto _ : state) benchmark::DoNotOptimize(saveascii(folder / "data.txt", data));
}

}  // namespace
}  // namespace brevak
