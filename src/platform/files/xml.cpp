#include "platform/files/xml.h"

#include <algorithm>
#include <fmt/format.h>

#include "platform/files/whole_file.h"
#include "platform/text/numbers.h"

namespace brevak {
namespace {

constexpr int significantDigits = 16;
constexpr std::size_t blanksPerLevel = 2;

/// The `type` and `size` attributes of an element.
struct Shape {
    std::string_view type;
    arma::uword rows;
    arma::uword columns;
};

Shape shapeOf(const Value& value) {
    if (const auto matrix = value.as<arma::mat>()) return {"double", matrix->n_rows, matrix->n_cols};
    if (const auto* flags = value.as<Logical>())
        return {"boolean", flags->values.n_rows, flags->values.n_cols};
    if (const auto* text = value.as<std::string>()) return {"char", text->empty() ? 0U : 1U, text->size()};
    if (const auto* record = value.as<Record>()) return {"struct", record->rows, record->columns};
    return {"cell", value.as<List>()->rows, value.as<List>()->columns};
}

std::string rootName(std::string_view label) {
    if (label.empty()) return "root";
    const auto startsName = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    const auto fitsName = [&](char c) {
        return startsName(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    };
    std::string name(label);
    std::ranges::replace_if(name, std::not_fn(fitsName), '_');
    return startsName(name.front()) ? name : '_' + name;
}

class XmlWriter {
public:
    void element(const Value& value, std::string_view name, std::size_t index, std::size_t level) {
        const Shape shape = shapeOf(value);
        indent(level);
        text_ += fmt::format(R"(<{}{} idx="{}" type="{}" size="{} {}")", name,
                             level == 0 ? R"( xml_tb_version="2.0")" : "", index, shape.type, shape.rows,
                             shape.columns);
        if (value.empty()) {
            text_ += "/> \n";
            return;
        }
        text_ += '>';
        if (const auto matrix = value.as<arma::mat>()) numbers(*matrix);
        if (const auto* flags = value.as<Logical>()) numbers(flags->values);
        if (const auto* text = value.as<std::string>()) characters(*text);
        if (const auto* record = value.as<Record>()) fields(*record, level);
        if (const auto* list = value.as<List>()) items(*list, level);
        text_ += fmt::format("</{}>\n", name);
    }

    std::string take() { return std::move(text_); }

private:
    void indent(std::size_t level) { text_.append(blanksPerLevel * level, ' '); }

    void numbers(const arma::mat& matrix) {
        for (const double number : matrix) text_.append(num2str(number, significantDigits)).push_back(' ');
        text_.pop_back();
    }

    void characters(std::string_view text) {
        for (const char c : text) {
            switch (c) {
                case '&': text_ += "&amp;"; break;
                case '<': text_ += "&lt;"; break;
                case '>': text_ += "&gt;"; break;
                case '\'': text_ += "&apos;"; break;
                case '"': text_ += "&quot;"; break;
                default: text_ += c;
            }
        }
    }

    void fields(const Record& record, std::size_t level) {
        text_ += '\n';
        const std::size_t fieldCount = record.names.size();
        for (std::size_t i = 0; i < record.values.size(); ++i) {
            element(record.values[i], record.names.at(i % fieldCount), i / fieldCount + 1, level + 1);
        }
        indent(level);
    }

    void items(const List& list, std::size_t level) {
        text_ += '\n';
        for (std::size_t i = 0; i < list.items.size(); ++i) element(list.items[i], "item", i + 1, level + 1);
        indent(level);
    }

    std::string text_;
};

/// Writes the text that `format` makes, with CR LF line ends, a piece at a time, so that the file costs its
/// text once.
void writeXmlFile(const std::filesystem::path& path, const std::function<std::string()>& format,
                  Progress& progress) {
    streamWholeFile(
        path,
        [&](std::ostream& file) {
            const std::string text = format();
            constexpr std::size_t piece = std::size_t{1} << 20;
            std::string bytes;
            bytes.reserve(2 * piece);
            for (std::size_t from = 0; from < text.size() && file; from += piece) {
                bytes.clear();
                for (const char c : std::string_view(text).substr(from, piece)) {
                    if (c == '\n') bytes += '\r';
                    bytes += c;
                }
                file << bytes;
            }
        },
        progress);
}

}  // namespace

std::string xml_format(const Value& value, std::string_view label) {
    XmlWriter writer;
    writer.element(value, rootName(label), 1, 0);
    return writer.take();
}

void writeXmlFile(const std::filesystem::path& path, const Value& value, std::string_view label,
                  Progress& progress) {
    writeXmlFile(
        path, [&] { return xml_format(value, label); }, progress);
}

void writeXmlFile(const std::filesystem::path& path, const std::function<Value()>& make,
                  std::string_view label, Progress& progress) {
    writeXmlFile(
        path, [&] { return xml_format(make(), label); }, progress);
}

}  // namespace brevak
