#pragma once

// What the dialog tests share: a global data module in a chosen language
// (the viewers' test base), and a hand for the modal dialogs a dialog opens:
// it acts in the next modal window as a user would while that window runs.

#include "core/SkinMessage.h"
#include "tests/viewers/ViewerTestSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test {

// Runs act on the next modal window other than the one active now, once
// it is shown (polled from the event loop that window runs). The hand is
// gone once it acted; a test that expects no window deletes it itself.
// The window active now is watched, not only its address: a dialog made
// anew for each showing may get a freed one's address, and is still new.
inline QPointer<QTimer> OnNextModal(std::function<void(QWidget*)> act)
{
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, before, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == before.data() || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(modal);
    });
    poll->start();
    return poll;
}

template <class Control> Control* Child(QWidget* form, const char* name)
{
    return form->findChild<Control*>(QString::fromLatin1(name));
}

// Types text into a field of the form, after clearing it.
inline void Type(QWidget* form, const char* field, const QString& text)
{
    auto* edit = Child<QWidget>(form, field);
    ASSERT_NE(edit, nullptr) << field;
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, static_cast<char>(c.unicode()));
        else // a key of another keyboard: only its text
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A free port on this machine, as far as anyone can know.
inline int FreePort()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::Any, 0));
    return probe.serverPort();
}

inline void Click(QWidget* form, const char* button)
{
    auto* control = Child<QWidget>(form, button);
    ASSERT_NE(control, nullptr) << button;
    QTest::mouseClick(control, Qt::LeftButton);
}

// "title: text" of each box the script has seen, and forgets them.
inline std::vector<std::string> TakeBoxes(TMessageScript& script)
{
    std::vector<std::string> texts;
    for (const TMessageBox& box : script.Boxes)
        texts.push_back(box.Title + ": " + box.Text);
    script.Boxes.clear();
    return texts;
}

// Boxes as a person meets them: Qt's own message boxes, run modally, for
// as long as it lives (the offscreen platform otherwise writes them out).
class QtBoxes {
public:
    QtBoxes() : m_previous(MessageService().SetPresenter(&TMessageService::QtPresenter)) {}
    ~QtBoxes() { MessageService().SetPresenter(std::move(m_previous)); }
    QtBoxes(const QtBoxes&) = delete;
    QtBoxes& operator=(const QtBoxes&) = delete;

private:
    TMessageService::Presenter m_previous;
};

// Presses the first button of the role in a Qt message box (closes the
// box when it has none).
inline void Press(QWidget* shown, QMessageBox::ButtonRole role)
{
    auto* box = qobject_cast<QMessageBox*>(shown);
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == role) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button of role " << role << " in " << box->text().toStdString();
    box->done(QDialog::Rejected); // a failed check must not leave the test waiting
}

} // namespace test
