#pragma once

#include "comm/GprsMainWindow.h"

#include <QDialog>
#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Language;
class TbsSkinAnimateGauge;
class TbsSkinButton;
class TbsSkinGauge;
class TLabel;

// The modeless wait dialog of the long GPRS operations. The GPRS module
// server makes one through its window (IGprsMainWindow::CreateProgress),
// owns it, shows it while it waits, changes its message as the operation
// goes on and ends it with Finish. Its caption and message are chosen by
// number from its own language table, or set as text. Main thread.
//
// OnCancel (of IGprsProgress) is fired at most once per showing, when the
// user presses Cancel or Esc or closes the window by hand, never after Finish.
//
// The dialog stays on top of every window, so a question asked while it
// shows (a message box, the lost-instruments dialog, any dialog window)
// would open under it. It watches the windows the application shows: while
// a dialog or modal window shown after it is open, it steps back (hidden),
// and it comes back where it was once the last one is gone, unless it was
// finished meanwhile; that is still the same showing. A modal window that
// was open before (an editor waiting for its module) stays under it.
//
// Each showing is centred on its owner's window (on its screen without one):
// its whole frame, title bar included, around that centre and within the
// screen's available area. It stays centred on the same point when it grows
// or shrinks for another text, and when it comes back after a question,
// unless it was never seen in its place before it stepped back (it is then
// centred on its owner again). A place the window system gives it instead,
// shortly after a placing (an X11 window manager framing a window just shown
// may put it at the screen's corner) or wherever its frame is not wholly in
// view, is corrected, a few times for each placing; a place in full view
// given later is the user's, until the next text.
//
// A showing takes the keyboard, so that Esc reaches the wait whatever window
// began it (a window manager may leave it where the user last clicked); it
// takes it again when it comes back after a question. When it closes with
// the keyboard, the window it took it from has it again.
class TProgresso : public QDialog, public IGprsProgress {
    Q_OBJECT
public:
    explicit TProgresso(QWidget* owner = nullptr);
    ~TProgresso() override;

    // The components, as the form declares them.
    TbsSkinGauge* BarProgress = nullptr;
    TLabel* Label1 = nullptr;
    TbsSkinButton* btnCancel = nullptr;
    TbsSkinAnimateGauge* BarInfinite = nullptr;

    void Prepare(int messageNumber, int captionNumber, bool cancelShown) override;
    void SetCaptionNumber(int n);
    void SetMessageKey(int n) override;
    void SetMessage(const std::string& text) override;
    void SetCancelVisible(bool visible) override;
    void SetEndless(bool endless) override;
    void Show() override;
    void Finish() override;

    bool Finished() const { return m_finished; }
    bool CancelSignalled() const { return m_cancelSignalled; }
    bool CancelVisible() const { return m_cancelVisible; }
    bool Endless() const { return m_endless; }
    // Hidden while a question asked over it is open; back once it is answered.
    bool SteppedBack() const { return m_steppedBack; }
    int CaptionNumber() const { return m_captionNumber; }
    int MessageNumber() const { return m_messageNumber; }
    int MinWidth() const { return m_minWidth; }
    // Whether the window system has shown the frame where this showing
    // placed it.
    bool Placed() const { return m_placed; }
    // Its frame as far as it knows: its geometry with the frame margins the
    // window system reports (under X11 none for a while after it shows, or
    // none again after it comes back; those reported last, or its owner's
    // before any, stand for them).
    QRect Frame() const;
    // The clock that times the window manager's settling after a placing.
    void SetClock(std::function<std::chrono::steady_clock::time_point()> clock) { m_clock = std::move(clock); }
    static constexpr std::chrono::milliseconds kPlaceSettling{1500};

    void btnCancelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void ApplyLanguage();
    void LayoutDialog();
    // The centre of the owner's window frame, or of the screen without one.
    QPoint OwnerCentre() const;
    // The dialog's size: while it shows, with its frame centred on m_centre.
    void SetSize(QSize size);
    // A placing of the dialog's own (a showing, a new size), which may be
    // corrected kPlaceCorrections times.
    void PlaceFrame(QSize size);
    // The frame around m_centre, counted with FrameMargins.
    void Place(QSize size);
    // The frame margins reported now, else m_frameMargins.
    QMargins FrameMargins() const;
    // Checks the place the window system reports once the events in hand
    // are handled.
    void QueueKeepPlace();
    void KeepPlace();
    void SignalCancel();
    // Whether a window shown while the dialog waits asks something of the
    // user: a modal window or a dialog window, not a menu or a tip.
    bool AsksOverWait(const QWidget* window) const;
    void StepBackFor(QWidget* window);
    // Forgets the windows that are gone or hidden; true while one is open.
    bool QuestionOpen();
    void QuestionGone();
    void ComeBack();
    // Shown after stepping back: the same showing, where it was.
    void ShowAgain();
    void ShowWithKeyboard();
    void HandKeyboardBack();
    static QWidget* WindowWithKeyboard();

    std::int32_t m_shownLanguage = 0;
    bool m_finished = false;
    bool m_cancelSignalled = false;
    bool m_cancelVisible = false;
    bool m_endless = false;
    int m_captionNumber = -1;
    int m_messageNumber = 1;
    int m_minWidth = 0;
    std::unique_ptr<Language> m_language;
    // The windows asked while the dialog waits, that it stepped back for.
    std::vector<QPointer<QWidget>> m_questions;
    bool m_steppedBack = false;
    bool m_comingBack = false;
    // Where this showing's frame is centred.
    QPoint m_centre;
    bool m_placed = false;
    // A place reported within kPlaceSettling of a placing, or out of view,
    // is corrected, at most kPlaceCorrections times for each placing of the
    // dialog's own.
    std::chrono::steady_clock::time_point m_placedAt;
    int m_placeCorrections = 0;
    static constexpr int kPlaceCorrections = 4;
    bool m_keepPlaceQueued = false;
    // The frame margins the window system reported last (its owner's before
    // it reported any), and those the latest placing counted with.
    QMargins m_frameMargins;
    QMargins m_placedWith;
    std::function<std::chrono::steady_clock::time_point()> m_clock = [] { return std::chrono::steady_clock::now(); };
    // The window that had the keyboard when this showing began; it gets it
    // back when the dialog closes holding it.
    QPointer<QWidget> m_keyboardFrom;
    // The window this showing stands above, shown after it: its first
    // activation hands the keyboard back to the wait.
    QPointer<QWidget> m_keyboardAfter;
    bool m_handKeyboardBack = false;
};
