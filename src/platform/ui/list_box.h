#pragma once

#include <QListView>
#include <functional>
#include <optional>
#include <vector>

namespace brevak {

/// A list of lines of text, counted from 0.
class ListBox : public QListView {
    Q_OBJECT

public:
    explicit ListBox(QWidget* parent = nullptr);

    /// Replaces the lines and keeps the selection; one that lies past the end moves to the last line.
    void setLines(const QStringList& lines);
    /// The same for a long list: `line` is asked only for what is shown, for as long as the lines stand.
    void setLines(std::size_t count, std::function<QString(std::size_t)> line);
    std::size_t lineCount() const;
    QStringList lines() const;

    /// The selected lines in ascending order, and the first of them.
    std::vector<std::size_t> selection() const;
    std::optional<std::size_t> selected() const;
    void select(std::size_t line);
    void setSelectedLines(const std::vector<std::size_t>& lines);

signals:
    /// The user has clicked a line, even the selected one, or moved the selection by key.
    void chosen();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Lines;
    Lines* lines_;
    bool pressedOnLine_ = false;
};

}  // namespace brevak
