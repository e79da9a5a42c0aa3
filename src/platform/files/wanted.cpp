#include "platform/files/wanted.h"

#include <algorithm>
#include <fmt/format.h>
#include <stdexcept>

namespace brevak {
namespace {

std::string placed(const std::string& fault, const std::string& place, bool subject) {
    if (place.empty()) return subject ? "the value " + fault : fault;
    if (!subject) return fmt::format("in {}, {}", place, fault);
    // A field is named as such; an item or an element by its path alone.
    return fmt::format("{}{} {}", place.ends_with(')') || place.ends_with('}') ? "" : "the field ", place,
                       fault);
}

}  // namespace

Misfit::Misfit(std::string fault, std::string place, bool subject)
    : Refusal(placed(fault, place, subject)),
      fault_(std::move(fault)),
      place_(std::move(place)),
      subject_(subject) {}

Misfit Misfit::within(std::string_view part) const {
    const bool indexed = place_.starts_with('(') || place_.starts_with('{');
    Misfit misfit(fault_, fmt::format("{}{}{}", part, place_.empty() || indexed ? "" : ".", place_),
                  subject_);
    return misfit;
}

std::string elementPart(std::uint64_t index) {
    return fmt::format("({})", index + 1);
}

std::string itemPart(std::uint64_t index) {
    return fmt::format("{{{}}}", index + 1);
}

Size Size::rowsOf(const char* field) {
    return Size((std::string(field) + ".rows").c_str());
}

Size Size::columnsOf(const char* field) {
    return Size((std::string(field) + ".columns").c_str());
}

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
    if (size.any_ || factor.any_ || size.bound_ || factor.bound_) {
        throw std::logic_error("Only sizes that are not bounds are multiplied");
    }
    std::vector<Size::Term> product;
    for (const Size::Term& left : size.terms_) {
        for (const Size::Term& right : factor.terms_) {
            Size::Term term{left.coefficient * right.coefficient, left.factors};
            term.factors.insert(term.factors.end(), right.factors.begin(), right.factors.end());
            product.push_back(std::move(term));
        }
    }
    size.terms_ = std::move(product);
    size.noteFactors();
    return size;
}

Size operator+(Size size, const Size& more) {
    if (size.any_ || more.any_ || more.bound_)
        throw std::logic_error("Only sizes that are not bounds are added");
    size.terms_.insert(size.terms_.end(), more.terms_.begin(), more.terms_.end());
    size.noteFactors();
    return size;
}

std::string Size::single() const {
    if (any_ || terms_.size() != 1 || terms_.front().coefficient != 1 || terms_.front().factors.size() != 1)
        return {};
    return terms_.front().factors.front();
}

bool Size::measuresOnly() const {
    // A number added to a dimension, as one more row than another field has columns, tells no more.
    return !any_ && std::ranges::any_of(terms_, [](const Term& term) { return !term.factors.empty(); }) &&
           std::ranges::all_of(terms_, [](const Term& term) {
               return std::ranges::all_of(term.factors, [](const std::string& factor) {
                   return factor.find('.') != std::string::npos;
               });
           });
}

void Size::noteFactors() {
    factors_.clear();
    for (const Term& term : terms_) {
        for (const std::string& factor : term.factors) {
            if (std::ranges::find(factors_, factor) == factors_.end()) factors_.push_back(factor);
        }
    }
}

std::uint64_t Size::of(const std::function<std::uint64_t(const std::string&)>& sizeOf) const {
    std::uint64_t sum = 0;
    for (const Term& term : terms_) {
        std::uint64_t product = term.coefficient;
        for (const std::string& factor : term.factors) {
            if (__builtin_mul_overflow(product, sizeOf(factor), &product)) return UINT64_MAX;
        }
        if (__builtin_add_overflow(sum, product, &sum)) return UINT64_MAX;
    }
    return sum;
}

bool Bound::fits(std::uint64_t rowCount, std::uint64_t columnCount) const {
    if (orEmpty && rowCount * columnCount == 0) return true;
    if (rowsFit(rowCount) && columnsFit(columnCount)) return true;
    return eitherWay && rowsFit(columnCount) && columnsFit(rowCount);
}

const Wanted& Wanted::item() const {
    return kind == Kind::List && !items.empty() ? items.front() : Anything;
}

const Wanted Wanted::Anything{};
const Wanted Wanted::NumericMatrix{.kind = Kind::Data};

}  // namespace brevak
