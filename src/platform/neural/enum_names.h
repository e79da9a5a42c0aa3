#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/record.h"
#include "platform/numeric/refusal.h"

namespace brevak {

/// The names by which users and files know the values of an enum, in the order of those values.
template <class Enum>
class EnumNames {
public:
    EnumNames(std::initializer_list<std::string_view> names) : names_(names) {}

    /// Throws `failure` for any other name; case counts.
    template <class Error = Refusal>
    Enum parse(std::string_view name, const std::string& failure) const {
        const auto found = std::ranges::find(names_, name);
        if (found == names_.end()) throw Error(failure);
        return static_cast<Enum>(found - names_.begin());
    }

    /// What a reader takes: a text no longer than the longest name, refused from its header otherwise.
    Wanted wanted() const {
        const auto longest = std::ranges::max(names_, {}, &std::string_view::size).size();
        return {.kind = Wanted::Kind::Text, .orEmpty = true, .most = longest};
    }

    Value write(Enum item) const { return std::string(names_.at(static_cast<std::size_t>(item))); }

    /// Throws a Misfit of `failure` followed by the name, for any other name.
    Enum read(const Value& value, const std::string& failure) const {
        const auto name = fromValue<std::string>(value);
        return parse<Misfit>(name, failure + quotedLine(name));
    }

private:
    std::vector<std::string_view> names_;
};

}  // namespace brevak
