// The second floor of the start-up: the first floor's main window with the
// program's own widgets in the program's own font, all of it bare Qt: the
// menu bar, three labels, three line edits and two push buttons at the
// program's places, bold 13 px. As in the program, the bold font is the
// controls' only: the menu bar keeps the desktop's menu font.

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    QMenu* edit = window.menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addAction(QStringLiteral("Copy &Result"), QKeySequence(Qt::CTRL | Qt::Key_R));

    auto* client = new QWidget;
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    font.setBold(true);
    client->setFont(font);
    const char* letters[] = { "A", "B", "C" };
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromLatin1(letters[i]), client);
        label->move(48, 40 + 32 * i);
        (new QLineEdit(client))->setGeometry(72, 32 + 32 * i, 65, 24);
    }
    (new QPushButton(QStringLiteral("Compute"), client))->setGeometry(176, 32, 75, 25);
    (new QPushButton(QStringLiteral("Clear"), client))->setGeometry(288, 32, 75, 25);
    window.setCentralWidget(client);

    window.resize(418, 227);
    window.show();
    return QApplication::exec();
}
