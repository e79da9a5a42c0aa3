#include "platform/ui/list_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "platform/ui/cut_text.h"

namespace brevak {

class ListBox::Lines : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void reset(std::size_t count, std::function<QString(std::size_t)> line) {
        beginResetModel();
        count_ = static_cast<int>(count);
        line_ = std::move(line);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : count_; }

    QVariant data(const QModelIndex& index, int role) const override {
        return role == Qt::DisplayRole && index.isValid() ? line_(index.row()) : QVariant();
    }

private:
    int count_ = 0;
    std::function<QString(std::size_t)> line_;
};

ListBox::ListBox(QWidget* parent) : QListView(parent), lines_(new Lines(this)) {
    setModel(lines_);
    setUniformItemSizes(true);
    setEditTriggers(NoEditTriggers);
    tipWhenCut(*this);
}

void ListBox::setLines(const QStringList& lines) {
    // Equal sizes are what keeps a long list quick, but they are taken from one line and would cut longer
    // ones.
    constexpr qsizetype mostMeasuredLines = 2000;
    setLines(lines.size(), [lines](std::size_t line) { return lines[static_cast<qsizetype>(line)]; });
    setUniformItemSizes(lines.size() > mostMeasuredLines);
}

void ListBox::setLines(std::size_t count, std::function<QString(std::size_t)> line) {
    const std::vector<std::size_t> kept = selection();
    setUniformItemSizes(true);
    lines_->reset(count, std::move(line));
    setSelectedLines(kept);
}

std::size_t ListBox::lineCount() const {
    return lines_->rowCount({});
}

QStringList ListBox::lines() const {
    QStringList texts;
    for (int row = 0; row < lines_->rowCount({}); ++row) texts << lines_->index(row).data().toString();
    return texts;
}

std::vector<std::size_t> ListBox::selection() const {
    std::vector<std::size_t> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) rows.push_back(index.row());
    std::ranges::sort(rows);
    return rows;
}

std::optional<std::size_t> ListBox::selected() const {
    const std::vector<std::size_t> rows = selection();
    return rows.empty() ? std::nullopt : std::optional(rows.front());
}

void ListBox::select(std::size_t line) {
    setSelectedLines({line});
}

void ListBox::setSelectedLines(const std::vector<std::size_t>& lines) {
    selectionModel()->clear();
    if (lineCount() == 0 || lines.empty()) return;
    const auto indexOf = [this](std::size_t line) {
        return lines_->index(static_cast<int>(std::min(line, lineCount() - 1)));
    };
    // Run by run, because Qt compares each range that it is given with all that it has.
    for (auto first = lines.begin(); first != lines.end();) {
        auto last = first;
        while (last + 1 != lines.end() && last[1] == *last + 1) ++last;
        selectionModel()->select(QItemSelection(indexOf(*first), indexOf(*last)),
                                 QItemSelectionModel::Select);
        first = last + 1;
    }
    selectionModel()->setCurrentIndex(indexOf(lines.front()), QItemSelectionModel::NoUpdate);
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !indexAt(event->pos()).isValid()) return;
    pressedOnLine_ = true;
    QListView::mousePressEvent(event);
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (!std::exchange(pressedOnLine_, false)) return;
    QListView::mouseReleaseEvent(event);
    emit chosen();
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    const std::vector<std::size_t> before = selection();
    QListView::keyPressEvent(event);
    if (selection() != before || event->key() == Qt::Key_Space) emit chosen();
}

}  // namespace brevak
