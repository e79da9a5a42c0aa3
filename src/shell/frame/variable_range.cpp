#include "shell/frame/variable_range.h"

#include "platform/numeric/refusal.h"
#include "platform/ui/messages.h"
#include "shell/data/samples.h"

namespace brevak {

bool VariableRange::refuse(Window& window, const arma::mat& data) const {
    const auto columns = static_cast<double>(data.n_cols);
    const bool outside = first >= last || first > columns || last > columns;
    if (outside) {
        uiwait(warndlg(window, "Variable Range setting outside the limit, please change it and try again"));
    }
    return outside;
}

arma::mat VariableRange::columnsOf(const arma::mat& data) const {
    if (!isint(first) || !isint(last) || first < 1 || last < first ||
        last > static_cast<double>(data.n_cols)) {
        throw Refusal("The variable range must consist of column numbers, which count from 1.");
    }
    return data.cols(static_cast<arma::uword>(first) - 1, static_cast<arma::uword>(last) - 1);
}

}  // namespace brevak
