// SPDX-License-Identifier: MIT
// What assistive tools find of the window in this process: the labels the form
// paints, as static texts that name the boxes beside them; the verdict's
// announcement; the edit boxes; the menu item read with its shortcut. Each of
// the objects that stands for no widget is a leaf of the widget that lists it.

#include "tests/support/window_fixture.h"

#include <QAccessible>
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>
#include <array>
#include <vector>

namespace {

using TRelations = QList<QPair<QAccessibleInterface*, QAccessible::Relation>>;

// The children of `parent` in the role, in its order.
std::vector<QAccessibleInterface*> ChildrenInRole(
    QAccessibleInterface* parent, QAccessible::Role role)
{
    std::vector<QAccessibleInterface*> found;
    for (int i = 0; i < parent->childCount(); ++i) {
        QAccessibleInterface* child = parent->child(i);
        if (child && child->role() == role)
            found.push_back(child);
    }
    return found;
}

// The child of `parent` in the role with the name, or nothing.
QAccessibleInterface* ChildNamed(
    QAccessibleInterface* parent, QAccessible::Role role, const QString& name)
{
    for (QAccessibleInterface* child : ChildrenInRole(parent, role)) {
        if (child->text(QAccessible::Name) == name)
            return child;
    }
    return nullptr;
}

// What a leaf of `parent` is wherever it stands: valid, no children, no text
// taken from outside, inside `parent` on the window's screen.
void ExpectLeafOf(QAccessibleInterface* leaf, QAccessibleInterface* parent, QWindow* window)
{
    QVERIFY(leaf->isValid());
    QCOMPARE(leaf->parent(), parent);
    QCOMPARE(leaf->window(), window);
    QCOMPARE(leaf->childCount(), 0);
    QCOMPARE(leaf->child(0), nullptr);
    QCOMPARE(leaf->childAt(leaf->rect().center().x(), leaf->rect().center().y()), nullptr);
    QCOMPARE(leaf->indexOfChild(parent), -1);
    QVERIFY(parent->indexOfChild(leaf) >= 0);
    QCOMPARE(parent->child(parent->indexOfChild(leaf)), leaf);
    const QString name = leaf->text(QAccessible::Name);
    leaf->setText(QAccessible::Name, QStringLiteral("renamed from outside"));
    QCOMPARE(leaf->text(QAccessible::Name), name);
}

QAction* CopyAction(const TShownWindow& window)
{
    for (QAction* title : window.Window()->menuBar()->actions()) {
        if (title->menu() && !title->menu()->actions().isEmpty())
            return title->menu()->actions().first();
    }
    return nullptr;
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void aLabelIsAStaticTextThatNamesItsBox_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("caption");
        QTest::newRow("A") << 0 << "A";
        QTest::newRow("B") << 1 << "B";
        QTest::newRow("C") << 2 << "C";
    }

    void aLabelIsAStaticTextThatNamesItsBox()
    {
        QFETCH(int, side);
        QFETCH(QString, caption);
        TShownWindow window;
        const auto row = static_cast<std::size_t>(side);
        TLabel* label
            = std::array { window.form->LabelA, window.form->LabelB, window.form->LabelC }[row];
        TEdit* edit = std::array { window.form->EditBoxA, window.form->EditBoxB,
            window.form->EditBoxC }[row];
        QAccessibleInterface* area
            = QAccessible::queryAccessibleInterface(window.form->ClientWidget());
        QVERIFY(area);
        QAccessibleInterface* accessible = ChildNamed(area, QAccessible::StaticText, caption);
        QVERIFY(accessible);
        ExpectLeafOf(accessible, area, window.Window()->windowHandle());
        QCOMPARE(accessible->object(), nullptr);
        QVERIFY(accessible->state().readOnly);
        QVERIFY(!accessible->state().invisible);
        QVERIFY(!accessible->state().offscreen);
        const TRect bounds = label->BoundsRect();
        const QPoint at = window.form->ClientWidget()->mapToGlobal(
            QPoint(bounds.Left, bounds.Top) - ScrollOffset(*window.form));
        QCOMPARE(accessible->rect(), QRect(at, QSize(bounds.Width, bounds.Height)));

        // It labels its box, and the box names it back and takes its caption.
        QAccessibleInterface* boxAccessible = QAccessible::queryAccessibleInterface(edit->Widget());
        QVERIFY(boxAccessible);
        QCOMPARE(boxAccessible->role(), QAccessible::EditableText);
        QCOMPARE(boxAccessible->text(QAccessible::Name), caption);
        QCOMPARE(accessible->relations(QAccessible::Labelled),
            (TRelations { { boxAccessible, QAccessible::Labelled } }));
        QCOMPARE(accessible->relations(QAccessible::Label), TRelations {});
        const TRelations labels = boxAccessible->relations(QAccessible::Label);
        QVERIFY(labels.contains({ accessible, QAccessible::Label }));

        // A label that names a box has no announcement of its own: the one
        // there is the verdict's, and a new caption here says nothing through it.
        const auto announcers = ChildrenInRole(area, QAccessible::Notification);
        QCOMPARE(announcers.size(), std::size_t(1));
        label->SetCaption("changed");
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("changed"));
        QCOMPARE(boxAccessible->text(QAccessible::Name), QStringLiteral("changed"));
        QCOMPARE(announcers.front()->text(QAccessible::Name), QString());
    }

    void theVerdictIsAnnouncedBesideItsLabel()
    {
        TShownWindow window;
        QAccessibleInterface* area
            = QAccessible::queryAccessibleInterface(window.form->ClientWidget());
        QVERIFY(area);
        const auto announcers = ChildrenInRole(area, QAccessible::Notification);
        QCOMPARE(announcers.size(), std::size_t(1));
        QAccessibleInterface* announcer = announcers.front();
        ExpectLeafOf(announcer, area, window.Window()->windowHandle());
        QCOMPARE(announcer->object(), nullptr);
        QCOMPARE(announcer->rect(), QRect());
        QCOMPARE(announcer->relations(QAccessible::AllRelations), TRelations {});
        QVERIFY(announcer->state().readOnly);
        QVERIFY(announcer->state().invisible);
        QCOMPARE(announcer->text(QAccessible::Name), QString());

        window.Compute("3", "4", "5");
        QCOMPARE(announcer->text(QAccessible::Name), QStringLiteral("Scalene"));
        QVERIFY(!announcer->state().invisible);
        QVERIFY(announcer->state().readOnly);
        QCOMPARE(announcer->text(QAccessible::Description), QString());
        // The verdict's label is a static text of its own, found with its caption.
        QAccessibleInterface* verdict
            = ChildNamed(area, QAccessible::StaticText, QStringLiteral("Scalene"));
        QVERIFY(verdict);
        QCOMPARE(verdict->relations(QAccessible::AllRelations), TRelations {});

        // An emptied caption announces nothing, and the last announcement goes.
        QTest::mouseClick(window.form->ButtonClear->Widget(), Qt::LeftButton);
        TShownWindow::Settle();
        QVERIFY(announcer->state().invisible);
        QCOMPARE(announcer->text(QAccessible::Name), QString());
    }

    void theCopyItemIsAMenuItemReadWithItsShortcut()
    {
        TShownWindow window;
        QAction* action = CopyAction(window);
        QVERIFY(action);
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(action);
        QVERIFY(item);
        QWidget* menu = action->associatedObjects().isEmpty()
            ? nullptr
            : qobject_cast<QMenu*>(action->associatedObjects().first());
        QVERIFY(menu);
        QAccessibleInterface* menuAccessible = QAccessible::queryAccessibleInterface(menu);
        QVERIFY(item->isValid());
        QCOMPARE(item->object(), action);
        QCOMPARE(item->parent(), menuAccessible);
        QCOMPARE(item->window(), menu->window()->windowHandle());
        QCOMPARE(item->childCount(), 0);
        QCOMPARE(item->child(0), nullptr);
        QCOMPARE(item->childAt(0, 0), nullptr);
        QCOMPARE(item->indexOfChild(menuAccessible), -1);
        QCOMPARE(item->relations(QAccessible::AllRelations), TRelations {});
        QCOMPARE(item->role(), QAccessible::MenuItem);
        QCOMPARE(item->text(QAccessible::Name), QStringLiteral("Copy Result"));
        item->setText(QAccessible::Name, QStringLiteral("renamed from outside"));
        QCOMPARE(item->text(QAccessible::Name), QStringLiteral("Copy Result"));
        QCOMPARE(item->text(QAccessible::Accelerator),
            QKeySequence(Qt::CTRL | Qt::Key_R).toString(QKeySequence::NativeText));
        // The menu is closed.
        QVERIFY(item->state().invisible);
        QAccessibleActionInterface* actions = item->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
            QStringList { QStringLiteral("R;Alt+E:R;Ctrl+R") });
    }
};

TRIANGLE_WINDOW_TEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
