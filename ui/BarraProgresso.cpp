#include "ui/BarraProgresso.h"

#include "core/Geral.h"
#include "core/Language.h"
#include "core/Languages.h"
#include "core/UdmGlobal.h"
#include "platform/DialogOwner.h"
#include "platform/Label.h"
#include "platform/QtText.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinGauge.h"
#include "ui/FormControls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>

TProgresso::TProgresso(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Progresso"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setModal(false);
    resize(205, 123);

    BarProgress = new TbsSkinGauge(this);
    BarProgress->setObjectName(QStringLiteral("BarProgress"));
    BarProgress->setGeometry(10, 41, 183, 16);
    BarProgress->setRange(0, 100);
    BarProgress->setValue(50);

    Label1 = new TLabel(this);
    Label1->setParent(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(20, 19, 163, 16);
    Label1->Font().SetName("MS Sans Serif");
    Label1->Font().SetHeight(-15);
    Label1->SetAlignment(TAlignment::taCenter);
    Label1->SetTransparent(true);
    Label1->SetAutoSize(true);
    Label1->SetCaption("Enviando dados... Aguarde");

    btnCancel = MakeButton(this, "btnCancel", 67, 74);
    btnCancel->hide();
    btnCancel->setEnabled(false);
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    BarInfinite = new TbsSkinAnimateGauge(this);
    BarInfinite->setObjectName(QStringLiteral("BarInfinite"));
    BarInfinite->SetAnimationPauseMs(1000);
    BarInfinite->setGeometry(BarProgress->geometry());
    BarInfinite->hide();

    m_minWidth = width();
    m_language = std::make_unique<Language>(ProgressoTable, ProgressoTableRows, CurrentLanguageNumber());
    ApplyLanguage();
    btnCancel->move(width() / 2 - btnCancel->width() / 2, btnCancel->y());
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

TProgresso::~TProgresso()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void TProgresso::ApplyLanguage()
{
    // The caption comes from SetCaptionNumber only.
    ApplyFormLanguage(*m_language, m_shownLanguage, CurrentLanguageNumber(), this, false, false);
}

void TProgresso::Prepare(int messageNumber, int captionNumber, bool cancelShown)
{
    SetCaptionNumber(captionNumber);
    SetMessageKey(messageNumber);
    SetCancelVisible(cancelShown);
    SetEndless(false);
}

void TProgresso::SetCaptionNumber(int n)
{
    if (n == m_captionNumber)
        return;
    m_captionNumber = n;
    if (n == -1)
        return;
    setWindowTitle(ToQString(m_language->Text("FRM_CAPTION" + std::to_string(n))));
    LayoutDialog();
}

void TProgresso::SetMessageKey(int n)
{
    if (n == m_messageNumber)
        return;
    m_messageNumber = n;
    if (n == -1)
        return;
    Label1->SetCaption(m_language->Text("Label" + std::to_string(n)));
    LayoutDialog();
}

void TProgresso::SetMessage(const std::string& text)
{
    if (Label1->Caption() == text)
        return;
    Label1->SetCaption(text);
    LayoutDialog();
}

void TProgresso::SetCancelVisible(bool visible)
{
    // Cancel offered again, after one was reported: the next is reported too.
    if (visible)
        m_cancelSignalled = false;
    if (visible == m_cancelVisible)
        return;
    m_cancelVisible = visible;
    btnCancel->setVisible(visible);
    btnCancel->setEnabled(visible);
    // The height follows from the controls.
    LayoutDialog();
}

void TProgresso::SetEndless(bool endless)
{
    if (endless == m_endless)
        return;
    m_endless = endless;
    BarProgress->setVisible(!endless);
    BarInfinite->setVisible(endless);
    BarInfinite->SetActive(endless);
}

void TProgresso::LayoutDialog()
{
    // Sized once, when the controls are in place.
    const int width = std::max(m_minWidth, Label1->width() + 20);
    const int middle = width / 2;
    for (QWidget* control : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(btnCancel),
                             static_cast<QWidget*>(BarProgress), static_cast<QWidget*>(BarInfinite)})
        control->move(middle - control->width() / 2, control->y());
    BarProgress->move(BarProgress->x(), Label1->y() + Label1->height() + 15);
    BarInfinite->move(BarInfinite->x(), BarProgress->y());
    btnCancel->move(btnCancel->x(), BarProgress->y() + BarProgress->height() + 20);
    const int bottom = m_cancelVisible ? btnCancel->y() + btnCancel->height() : BarProgress->y() + BarProgress->height();
    SetSize(QSize(width, bottom + 20));
}

void TProgresso::SetSize(QSize size)
{
    if (isVisible())
        PlaceFrame(size);
    else
        resize(size);
}

QPoint TProgresso::OwnerCentre() const
{
    if (const QWidget* owner = parentWidget())
        return WindowFrame(owner->window()).center();
    const QScreen* screen = this->screen();
    return screen ? screen->availableGeometry().center() : QPoint();
}

QMargins TProgresso::FrameMargins() const
{
    const QMargins reported = ReportedFrameMargins(this);
    return reported.isNull() ? m_frameMargins : reported;
}

QRect TProgresso::Frame() const
{
    return geometry().marginsAdded(FrameMargins());
}

void TProgresso::PlaceFrame(QSize size)
{
    m_placeCorrections = 0;
    Place(size);
}

void TProgresso::Place(QSize size)
{
    m_placedWith = FrameMargins();
    m_placedAt = m_clock();
    PlaceFrameCentredOn(this, m_centre, size, m_placedWith);
}

void TProgresso::QueueKeepPlace()
{
    if (std::exchange(m_keepPlaceQueued, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_keepPlaceQueued = false;
        KeepPlace();
    });
}

void TProgresso::KeepPlace()
{
    if (!isVisible())
        return;
    if (const QMargins reported = ReportedFrameMargins(this); !reported.isNull())
        m_frameMargins = reported;
    const bool mayCorrect = m_placeCorrections < kPlaceCorrections;
    // Framed otherwise than it was placed for (its owner's frame was taken
    // for its own before it had one): placed again for its own.
    if (FrameMargins() != m_placedWith) {
        if (mayCorrect) {
            ++m_placeCorrections;
            Place(size());
        }
        return;
    }
    const QRect frame = Frame();
    const QRect area = AvailableAreaAt(m_centre, this);
    if (frame == CentredWithin(m_centre, frame.size(), area)) {
        m_placed = true;
        return;
    }
    // Shortly after a placing, the window manager's doing (it may even
    // apply an earlier request after a later one); moved in full view later,
    // the user's, until the next placing.
    const bool inView = area.isEmpty() || area.contains(frame);
    if ((inView && m_clock() - m_placedAt >= kPlaceSettling) || !mayCorrect)
        return;
    ++m_placeCorrections;
    Place(size());
}

void TProgresso::Show()
{
    if (m_steppedBack) {
        // Asked again while a question is open: back once it is answered.
        if (QuestionOpen())
            return;
        m_steppedBack = false;
        ShowAgain();
    } else if (!isVisible()) {
        // Asked again while it shows (every step of an operation does),
        // it leaves the keyboard where the user put it meanwhile.
        QWidget* from = WindowWithKeyboard();
        m_keyboardFrom = from != this ? from : nullptr;
        ShowWithKeyboard();
    }
    // Painted at once, though the caller goes on without the event loop;
    // no other event is handled meanwhile.
    repaint();
}

void TProgresso::Finish()
{
    m_finished = true;
    close();
}

void TProgresso::btnCancelClick()
{
    SignalCancel();
}

void TProgresso::SignalCancel()
{
    const bool fire = OnCancel && !m_cancelSignalled;
    m_cancelSignalled = true;
    if (fire)
        OnCancel(); // the owner may end and free the dialog later, never here
}

void TProgresso::showEvent(QShowEvent* event)
{
    // Back after a question: the same showing, where it was placed, unless
    // it was never seen there. Placed again either way, as the window system
    // may show a window that comes back elsewhere.
    if (!m_comingBack) {
        m_cancelSignalled = false;
        m_placed = false;
    }
    if (!m_placed)
        m_centre = OwnerCentre();
    // Framed as its owner is until the window system tells its own frame.
    if (m_frameMargins.isNull())
        m_frameMargins = WindowFrameMargins(this);
    if (!m_comingBack)
        LayoutDialog();
    PlaceFrame(size());
    QDialog::showEvent(event);
}

bool TProgresso::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Where the window system put it (or framed it) while it shows.
    const QObject* handle = windowHandle();
    if ((watched == this || (handle && watched == handle)) && event->spontaneous() &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Expose)) {
        QueueKeepPlace();
        return false;
    }
    if (type == QEvent::WindowActivate && m_keyboardAfter && watched == m_keyboardAfter.data()) {
        m_keyboardAfter = nullptr;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible() && !m_finished && !m_steppedBack)
                    activateWindow();
            },
            Qt::QueuedConnection);
        return false;
    }
    // Only windows shown or hidden by the program; the window system's own
    // (a window restored from the task bar) are not asked of the user.
    if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous() || !watched->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    if (window == this || !window->isWindow())
        return false;
    if (type == QEvent::Show) {
        if ((isVisible() || m_steppedBack) && AsksOverWait(window))
            StepBackFor(window);
    } else {
        QuestionGone();
    }
    return false;
}

void TProgresso::QuestionGone()
{
    // Back once the answer is in: an owner that ends the wait right after
    // it never shows the dialog again.
    if (m_steppedBack && !QuestionOpen())
        QTimer::singleShot(0, this, [this] { ComeBack(); });
}

bool TProgresso::AsksOverWait(const QWidget* window) const
{
    return window->isModal() || window->windowType() == Qt::Dialog;
}

void TProgresso::StepBackFor(QWidget* window)
{
    for (const QPointer<QWidget>& question : m_questions) {
        if (question == window)
            return;
    }
    m_questions.emplace_back(window);
    // A window freed while it shows may send the filter no hide.
    connect(window, &QObject::destroyed, this, &TProgresso::QuestionGone, Qt::UniqueConnection);
    if (!m_steppedBack) {
        m_steppedBack = true;
        hide();
    }
}

bool TProgresso::QuestionOpen()
{
    std::erase_if(m_questions, [](const QPointer<QWidget>& question) { return !question || !question->isVisible(); });
    return !m_questions.empty();
}

void TProgresso::ComeBack()
{
    if (!m_steppedBack || QuestionOpen())
        return;
    m_steppedBack = false;
    if (!m_finished)
        ShowAgain();
}

void TProgresso::ShowAgain()
{
    m_comingBack = true;
    ShowWithKeyboard();
    m_comingBack = false;
}

QWidget* TProgresso::WindowWithKeyboard()
{
    // The window the keys go to. (QApplication::activeWindow may be empty
    // for a window shown again that never lost the window system's focus.)
    const QWindow* focus = QGuiApplication::focusWindow();
    if (!focus)
        return nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->windowHandle() == focus)
            return window;
    return nullptr;
}

void TProgresso::ShowWithKeyboard()
{
    // A window under a modal one takes neither keys nor clicks: a wait
    // stands above the window the operator is using, as a box does (a modal
    // window it was begun from, the alarm-rule editor sending or the
    // send-function dialog entering configuration mode), so that its Cancel
    // and Esc reach it. Otherwise it stands above its owner, as Qt has it.
    create();
    QWidget* above = DialogOwner();
    if (!above || above == this)
        above = parentWidget() ? parentWidget()->window() : nullptr;
    windowHandle()->setTransientParent(above ? above->windowHandle() : nullptr);
    // Shown while that window is being shown (the wait of a dialog that
    // begins as it shows), the window system gives that one the keyboard
    // once it shows: the wait takes it back then, once.
    const QWindow* owner = above ? above->windowHandle() : nullptr;
    m_keyboardAfter = owner && !owner->isVisible() ? above : nullptr;
    show();
    // The window system may show a window without the keyboard (a window
    // manager keeps it where the user last clicked).
    activateWindow();
}

void TProgresso::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (std::exchange(m_handKeyboardBack, false))
        HandKeyboardBack();
}

void TProgresso::HandKeyboardBack()
{
    // A modal window open now is the only one that can take it.
    QWidget* back = QApplication::activeModalWidget();
    if (!back || back == this)
        back = m_keyboardFrom;
    if ((!back || !back->isVisible()) && parentWidget())
        back = parentWidget()->window();
    if (back && back->isVisible())
        back->activateWindow();
    m_keyboardFrom = nullptr;
}

void TProgresso::closeEvent(QCloseEvent* event)
{
    // Closed by hand it reports a Cancel, and stays while its owner waits:
    // only the owner's Finish closes it.
    if (!m_finished) {
        SignalCancel();
        event->ignore();
        return;
    }
    // The keyboard goes back once the dialog is hidden, unless the user had
    // taken it elsewhere. (isActiveWindow counts a tool window as active
    // whenever its owner is.)
    m_handKeyboardBack = WindowWithKeyboard() == this;
    // Closed as asked: the dialog's own reject would keep it open.
    event->accept();
}

void TProgresso::keyPressEvent(QKeyEvent* event)
{
    // Esc acts when it is released (below), not as the dialog's reject.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TProgresso::keyReleaseEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers held = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_Escape && held == Qt::NoModifier && !event->isAutoRepeat()) {
        btnCancelClick(); // also while Cancel is hidden
        event->accept();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void TProgresso::reject()
{
    // Only the owner closes the dialog: Esc and Cancel report, they do not close.
}
