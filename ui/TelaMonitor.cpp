/*
 * Records communication lines from several threads in a text box that belongs to the main thread.
 * A caller asks IsMonitoring and, on true, hands its text to PostLine, which does not check the
 * recording state itself. PostLine stamps the text and queues a call; on the main thread that call
 * sends a line event, and event() splits it into rows of the log. The start button copies the
 * limit controls into fields guarded by m_lock, and ShowRecordingState brings the controls back in
 * step with those fields.
 */
#include "ui/TelaMonitor.h"

#include "core/MainThreadCall.h"
#include "platform/QtText.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

#include <algorithm>

TfrmTelaMonitor* frmTelaMonitor = nullptr;

namespace {

// One line for the log, delivered on the main thread.
class TMonitorLineEvent : public QEvent {
public:
    // The text is borrowed, not copied, so the event has to be sent synchronously; a posted one
    // could outlive its line.
    explicit TMonitorLineEvent(const char* line) : QEvent(WM_MONITOR_LINE), Line(line) {}
    const char* Line;
};

} // namespace

std::string FormatMonitorLine(const QDateTime& time, const std::string& text)
{
    // 5 March 2024, 14:07:09.042 with the text "OK" gives "05/03/24 14:07:09:042: OK".
    return FromQString(time.toString(QStringLiteral("dd/MM/yy HH:mm:ss:zzz"))) + ": " + text;
}

TfrmTelaMonitor::TfrmTelaMonitor(QWidget* owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmTelaMonitor"));
    // Its lines come from the connection threads.
    ReceiveQueuedCalls(this);
    setWindowTitle(QStringLiteral("Monitor"));
    resize(781, 428);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 781, 428);

    cbLimitar = new QCheckBox(QStringLiteral("Limitar em                      mensagens"), Panel1);
    cbLimitar->setObjectName(QStringLiteral("cbLimitar"));
    udLimite = new QSpinBox(Panel1);
    udLimite->setObjectName(QStringLiteral("udLimite"));
    // The lower bound of 1 means that a limited recording lets at least one line through.
    udLimite->setRange(1, 10000);
    udLimite->setValue(1);
    PlaceLimitControls();
    // The line edit is the spin box's inner child, so it may be looked up only once the spin box
    // exists. Read-only, it takes no typing, and the number is changed with the arrows.
    edLimite = udLimite->findChild<QLineEdit*>();
    if (edLimite) {
        edLimite->setObjectName(QStringLiteral("edLimite"));
        edLimite->setReadOnly(true);
    }
    cbErros = new QCheckBox(QStringLiteral("Apenas erros"), Panel1);
    cbErros->setObjectName(QStringLiteral("cbErros"));
    cbErros->setGeometry(240, 2, 110, 17);
    cbErros->hide();
    ckNR = new QCheckBox(QStringLiteral("Exibir N/R"), Panel1);
    ckNR->setObjectName(QStringLiteral("ckNR"));
    ckNR->setGeometry(240, 19, 110, 17);
    ckNR->hide();
    btnMonitor = new QPushButton(QStringLiteral("Iniciar"), Panel1);
    btnMonitor->setObjectName(QStringLiteral("btnMonitor"));
    btnMonitor->setGeometry(360, 7, 90, 25);
    btnLimpar = new QPushButton(QStringLiteral("Limpar"), Panel1);
    btnLimpar->setObjectName(QStringLiteral("btnLimpar"));
    btnLimpar->setGeometry(456, 7, 90, 25);
    btnFechar = new QToolButton(Panel1);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->setText(QStringLiteral("Fechar"));
    btnFechar->setGeometry(552, 7, 90, 25);
    mmMonitor = new QPlainTextEdit(Panel1);
    mmMonitor->setObjectName(QStringLiteral("mmMonitor"));
    mmMonitor->setReadOnly(true);
    mmMonitor->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmMonitor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmMonitor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont courier(QStringLiteral("Courier New"));
    courier.setPixelSize(13);
    mmMonitor->setFont(courier);
    mmMonitor->setGeometry(4, 38, 781 - 9, 428 - 38 - 5);

    connect(btnMonitor, &QPushButton::clicked, this, [this] { btnMonitorClick(); });
    connect(btnLimpar, &QPushButton::clicked, this, [this] { btnLimparClick(); });
    connect(btnFechar, &QToolButton::clicked, this, [this] { btnFecharClick(); });
    // Installed last because the filter uses mmMonitor, which has to exist by the first resize it
    // sees.
    Panel1->installEventFilter(this);
}

void TfrmTelaMonitor::PlaceLimitControls()
{
    // The check box shows its whole caption, up to the first button (the two
    // check boxes between them are hidden), and the up-down fills the gap of
    // blanks between the caption's words, measured in the font at hand.
    cbLimitar->setGeometry(8, 10, std::min(cbLimitar->sizeHint().width(), 360 - 8 - 4), 19);
    QStyleOptionButton option;
    option.initFrom(cbLimitar);
    // The caption starts after the indicator and the style's spacing. Adding the check box's own x
    // gives panel coordinates, which udLimite needs as a child of the same panel.
    const int textLeft = cbLimitar->x() + style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, cbLimitar) +
                         style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, cbLimitar);
    const QString caption = cbLimitar->text();
    const QFontMetrics metrics(cbLimitar->font());
    // One blank is kept on either side of the gap: the left edge lies after the first blank, the
    // right edge before the last one.
    const int gapLeft = textLeft + metrics.horizontalAdvance(caption.left(caption.indexOf(QLatin1String("  ")) + 1));
    const int gapRight = textLeft + metrics.horizontalAdvance(caption.left(caption.lastIndexOf(QLatin1Char(' '))));
    // In a narrow font the gap may be too small for the number and its arrows: a gap of 30 is
    // widened to 40.
    udLimite->setGeometry(gapLeft, 8, std::max(40, gapRight - gapLeft), 22);
}

bool TfrmTelaMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // The margins match the constructor's: 9 off the width, and 38 above plus 5 below off the
    // height. A panel smaller than that gives the log size 0, not a negative one.
    if (watched == Panel1 && event->type() == QEvent::Resize)
        mmMonitor->setGeometry(4, 38, std::max(0, Panel1->width() - 9), std::max(0, Panel1->height() - 38 - 5));
    return QWidget::eventFilter(watched, event);
}

TfrmTelaMonitor::~TfrmTelaMonitor()
{
    if (frmTelaMonitor == this)
        frmTelaMonitor = nullptr;
}

bool TfrmTelaMonitor::IsMonitoring()
{
    // Carries the outcome out of the locked block, so that the call below is posted with m_lock
    // free.
    bool stopped = false;
    {
        std::lock_guard guard(m_lock);
        if (!m_monitoring)
            return false;
        if (m_limitOn) {
            // Test and count happen under one lock, so two threads cannot both take the last
            // place. With a limit of 2, two calls answer true and raise the count to 2; the third
            // switches recording off. A true answer uses up a place even if no line follows, so
            // ask once for each line.
            if (m_lineCount == m_lineLimit) {
                m_monitoring = false;
                stopped = true;
            } else {
                ++m_lineCount;
                return true;
            }
        } else {
            return true;
        }
    }
    // A recording stopped by the limit on another thread reaches the
    // controls on the main thread.
    if (stopped)
        PostQueuedCall(this, [this] { ShowRecordingState(); });
    return false;
}

void TfrmTelaMonitor::PostLine(const std::string& text)
{
    // Stamped on the calling thread, so the time is that of the message and not of its display.
    const std::string line = FormatMonitorLine(QDateTime::currentDateTime(), text);
    // A queued call that delivers the message, rather than a posted event,
    // so that the connection threads stay out of Qt's queue of posted
    // events; the call is dropped with the window.
    PostQueuedCall(this, [this, line] {
        // The lambda holds its own copy of the line, which keeps this pointer valid until
        // sendEvent returns.
        TMonitorLineEvent message(line.c_str());
        QCoreApplication::sendEvent(this, &message);
    });
}

bool TfrmTelaMonitor::event(QEvent* event)
{
    if (event->type() == WM_MONITOR_LINE) {
        const char* line = static_cast<TMonitorLineEvent*>(event)->Line;
        if (!line)
            return true;
        std::string text(line);
        while (!text.empty()) {
            // The piece keeps its line feed until it has been cut from the text, so every round
            // removes at least one character and the loop ends. "a\r\n\nb" becomes the rows "a",
            // "" and "b".
            const std::size_t feed = text.find('\n');
            std::string piece = feed == std::string::npos ? text : text.substr(0, feed + 1);
            text.erase(0, piece.size());
            // appendPlainText starts a new paragraph by itself; a line end left on the piece would
            // add an empty row.
            while (!piece.empty() && (piece.back() == '\n' || piece.back() == '\r'))
                piece.pop_back();
            mmMonitor->appendPlainText(ToQString(piece));
        }
        return true;
    }
    return QWidget::event(event);
}

void TfrmTelaMonitor::ShowRecordingState()
{
    bool monitoring;
    {
        // The state is read when the call runs, not when it was queued, so a late call still shows
        // the present state. The lock is dropped before the controls are touched, so other threads
        // do not wait for them.
        std::lock_guard guard(m_lock);
        monitoring = m_monitoring;
    }
    cbLimitar->setEnabled(!monitoring);
    udLimite->setEnabled(!monitoring);
    if (edLimite)
        edLimite->setEnabled(!monitoring);
    btnMonitor->setText(monitoring ? QStringLiteral("Parar") : QStringLiteral("Iniciar"));
}

void TfrmTelaMonitor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as after minimising, and leaves the window
    // where the user put it.
    if (isWindow() && !event->spontaneous()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
}

void TfrmTelaMonitor::btnMonitorClick()
{
    {
        std::lock_guard guard(m_lock);
        if (!m_monitoring) {
            // The limit is taken from the controls only here, because IsMonitoring runs on threads
            // that may not touch them. Each start counts from 0 again.
            m_lineCount = 0;
            m_lineLimit = udLimite->value();
            m_limitOn = cbLimitar->isChecked();
            m_monitoring = true;
        } else {
            m_monitoring = false;
        }
    }
    // Called after the block has released m_lock: ShowRecordingState locks it too, and a
    // std::mutex cannot be locked twice by one thread.
    ShowRecordingState();
}

void TfrmTelaMonitor::btnLimparClick()
{
    // Clears the text only; m_lineCount stays, so a limited recording does not gain room.
    mmMonitor->clear();
}

void TfrmTelaMonitor::btnFecharClick()
{
    // Closing hides the window without stopping the recording. The panel is hidden separately, as
    // it may be docked elsewhere, and it stays hidden until it is shown explicitly.
    close();
    Panel1->hide();
}

void TfrmTelaMonitor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && isActiveWindow()) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
