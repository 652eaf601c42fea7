// SPDX-License-Identifier: MIT
// The floor the program's start-up is held against: the least that Qt Widgets
// needs for a window like the program's, a main window in the program's font
// (DejaVu Sans, bold, 13 px) with a menu bar in the desktop's menu font, as
// the program's, and two line edits, shown at the program's size.

#include "bench/support/floor_parts.h"

#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setFont(bench::ProgramFont());
    bench::UseMenuFont(*window.menuBar(), "QMenuBar");
    QMenu* edit = window.menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addAction(QStringLiteral("Copy &Result"), QKeySequence(Qt::CTRL | Qt::Key_R));

    auto* client = new QWidget;
    auto* first = new QLineEdit(client);
    first->setGeometry(72, 32, 65, 24);
    auto* second = new QLineEdit(client);
    second->setGeometry(72, 64, 65, 24);
    window.setCentralWidget(client);

    window.resize(418, 227);
    window.show();
    return QApplication::exec();
}
