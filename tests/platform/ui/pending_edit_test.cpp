#include <QTest>
#include <QtWidgets>

#include "platform/ui/window.h"
#include "support/windows/driver.h"

namespace brevak {
namespace {

/// Two boxes whose commits it keeps, and two ways to start a command that reads them.
class Form : public Window {
public:
    Form() {
        auto* controls = new QWidget;
        auto* layout = new QVBoxLayout(controls);
        for (QWidget* control : std::initializer_list<QWidget*>{a, b, start}) layout->addWidget(control);
        setCentralWidget(controls);
        on(a, [this] { takenA = a->text(); });
        on(b, [this] {
            takenB = b->text();
            seen.push_back(takenA.toStdString());
        });
        on(start, [this] { seen.push_back(takenA.toStdString()); });
        auto* item = menuBar()->addMenu("&Run")->addAction("&Start");
        item->setShortcut(Qt::CTRL | Qt::Key_R);
        on(item, [this] { seen.push_back(takenA.toStdString()); });
    }

    QLineEdit* a = new QLineEdit("1");
    QLineEdit* b = new QLineEdit("1");
    QPushButton* start = new QPushButton("Start");
    QString takenA = "1";
    QString takenB = "1";
    std::vector<std::string> seen;  ///< the commit of box A that each command saw
};

void activate(QWidget& window) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// An edit whose commit a call on a worker refused is taken before the next command of its window, whichever
// control that command comes from, and not only at that same box's next commit.
TEST(PendingEdit, IsTakenBeforeTheNextCommandOfItsWindow) {
    Window other;
    other.show();
    const struct {
        const char* what;
        std::function<void(Form&)> command;
    } cases[] = {
        {"a click on Start", [](Form& form) { QTest::mouseClick(form.start, Qt::LeftButton); }},
        {"a shortcut", [](Form& form) { QTest::keyClick(&form, Qt::Key_R, Qt::ControlModifier); }},
        {"another box's commit",
         [](Form& form) {
             QTest::keyClicks(form.b, "5");
             QTest::keyClick(form.b, Qt::Key_Return);
         }},
    };
    for (const auto& [what, command] : cases) {
        SCOPED_TRACE(what);
        Form form;
        form.show();
        activate(form);
        form.a->setFocus();
        QTest::keyClick(form.a, Qt::Key_End);
        QTest::keyClicks(form.a, "2");  // box A now shows 12, not yet committed
        // During another window's call a click on box B is dropped, but it moves the focus out of box A.
        other.guard(
            [&] { test::callOnWorkerDuring(other, [&] { QTest::mouseClick(form.b, Qt::LeftButton); }); });
        EXPECT_EQ(form.focusWidget(), form.b);
        EXPECT_EQ(form.takenA.toStdString(), "1");

        command(form);
        EXPECT_THAT(form.seen, testing::ElementsAre("12"));
        EXPECT_EQ(form.takenA.toStdString(), "12");
        // Taken once: the next command takes nothing again.
        form.takenA.clear();
        QTest::mouseClick(form.start, Qt::LeftButton);
        EXPECT_EQ(form.takenA.toStdString(), "");
    }
}

}  // namespace
}  // namespace brevak
