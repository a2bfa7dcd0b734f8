/*
 * Gathers stateless helpers for the rest of the program: version lookup, scaling of skinned forms,
 * window placement, socket error translation, random codes, trimming and file permissions.
 * ScaleSkinForm finds a table row for a component by class name and rewrites the Qt properties
 * listed there. CentreOnOwner runs the placement chain: frame margins, the owner's frame, the
 * screen area, then a clamped rectangle that is turned back into a client position.
 * WinsockCodeFromErrno yields numbers that WinsockErrorText can put into words. RandomCode draws
 * through UniformBelow, which takes its bytes from FillRandom.
 */
#include "core/Geral.h"

#include "platform/Exception.h"
#include "platform/Vcl.h"
#include "platform/Win1252.h"

#include <QFont>
#include <QGuiApplication>
#include <QList>
#include <QMetaProperty>
#include <QObject>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef TAVROL_FILE_VERSION
// Stands in when the build defines no version; FileVersion and ProductVersion both show it.
#define TAVROL_FILE_VERSION "0.0.0.0"
#endif

std::string GetFileVersionValue(const std::string& valueName)
{
    // The program's version information, built in at compile time in place
    // of a version resource.
    static constexpr struct {
        const char* name;
        const char* value;
    } kVersionInfo[] = {
        {"FileVersion", TAVROL_FILE_VERSION},
        {"ProductVersion", TAVROL_FILE_VERSION},
        {"CompanyName", "Quorvel Controls"},
        {"FileDescription", "Tavrol Viewer"},
        {"InternalName", "TavrolViewer"},
        {"OriginalFilename", "tavrolviewer"},
        {"ProductName", "Tavrol"},
    };
    for (const auto& entry : kVersionInfo) {
        // Case does not matter: "fileversion" finds FileVersion. An unknown name falls through to
        // an empty text.
        if (AnsiSameText(entry.name, valueName))
            return entry.value;
    }
    return {};
}

namespace {

// One row of the scaling table: the skin class (it or any class derived from
// it), the switches turned off first, the font properties whose size scales
// and the integer properties that scale; scaleHeight scales the control's own
// height too. Our skin classes carry these as Qt properties by these names.
struct SkinScaleRule {
    const char* className;
    std::initializer_list<const char*> switchesOff;
    std::initializer_list<const char*> fonts;
    std::initializer_list<const char*> sizes;
    bool scaleHeight;
};

// The first matching row wins, and rows match derived classes too. A row for a class that derives
// from another listed class must therefore stand before its base's row, or it is never reached. A
// row with empty lists matches but changes nothing.
const SkinScaleRule kSkinScaleRules[] = {
    {"TbsSkinComboBox", {"UseSkinSize", "ListBoxUseSkinItemHeight"}, {"DefaultFont", "ListBoxDefaultFont"},
     {"DefaultHeight", "ListBoxDefaultItemHeight"}, true},
    {"TbsSkinButton", {}, {"DefaultFont"}, {}, false},
    {"TbsSkinSpeedButton", {}, {"DefaultFont"}, {}, false},
    {"TbsSkinCustomEdit", {}, {"DefaultFont"}, {}, false},
    {"TbsSkinSpinEdit", {}, {"DefaultFont"}, {}, false},
    {"TbsSkinStatusBar", {}, {}, {"DefaultHeight"}, false},
    {"TbsSkinStatusPanel", {}, {"DefaultFont"}, {}, false},
    {"TbsSkinCheckRadioBox", {}, {"DefaultFont"}, {}, false},
    {"TbsSkinCheckListBox", {}, {"DefaultFont"}, {"DefaultItemHeight"}, false},
    {"TbsSkinGroupBox", {}, {"DefaultFont"}, {}, false},
    {"TbsSkinRadioGroup", {}, {"DefaultFont", "ButtonDefaultFont"}, {}, false},
    {"TbsSkinButtonsBar", {}, {"DefaultItemFont"}, {"ItemHeight"}, false},
    {"TbsSkinTextLabel", {}, {"DefaultFont"}, {}, false},
    {"TbsSkinStdLabel", {}, {"DefaultFont"}, {}, false},
    {"TbsSkinButtonLabel", {}, {"DefaultFont"}, {}, false},
    {"TbsBusinessSkinForm", {}, {"DefaultMenuItemFont"}, {"DefaultMenuItemHeight"}, false},
    {"TbsSkinMainMenuBar", {}, {"DefItemFont"}, {}, false},
    {"TbsSkinStringGrid", {}, {}, {}, false},
};

bool IsOrDerivesFrom(const QObject* object, const char* className)
{
    for (const QMetaObject* meta = object->metaObject(); meta; meta = meta->superClass()) {
        // Namespaces are dropped before comparing, so the table can name a class without its
        // namespace. Comparing as std::string compares the characters, not the pointers.
        if (ShortClassName(meta) == className)
            return true;
    }
    return false;
}

const SkinScaleRule* SkinScaleRuleOf(const QObject* object)
{
    for (const SkinScaleRule& rule : kSkinScaleRules) {
        if (IsOrDerivesFrom(object, rule.className))
            return &rule;
    }
    return nullptr;
}

void ScaleFontProperty(QObject* object, const char* name, int numerator, int denominator)
{
    const QVariant value = object->property(name);
    // A property the object lacks reads as an invalid QVariant. Leaving here also keeps
    // setProperty below from creating a dynamic property of that name.
    if (!value.isValid() || value.metaType() != QMetaType::fromType<QFont>())
        return;
    QFont font = value.value<QFont>();
    // A QFont holds its size in points or in pixels, and the unit not in use reads -1. Scaling the
    // one that is set keeps the font's unit: 8 points at 120/96 become 10 points.
    if (font.pointSize() > 0)
        font.setPointSize(MulDiv(font.pointSize(), numerator, denominator));
    else if (font.pixelSize() > 0)
        font.setPixelSize(MulDiv(font.pixelSize(), numerator, denominator));
    // The font was a copy, so the control changes only once it is written back.
    object->setProperty(name, font);
}

void ScaleIntProperty(QObject* object, const char* name, int numerator, int denominator)
{
    const QVariant value = object->property(name);
    // Values that cannot become an integer are left alone; the others scale as whole numbers, so
    // 24 at 120/96 becomes 30.
    if (!value.isValid() || !value.canConvert<int>())
        return;
    object->setProperty(name, MulDiv(value.toInt(), numerator, denominator));
}

} // namespace

std::string ShortClassName(const QMetaObject* meta)
{
    const std::string name = meta->className();
    // Searching from the end drops nested scopes as well: "a::b::TFoo" gives "TFoo".
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Scaling starts from the current values, so calls add up: at 120/96 a 16 point font becomes 20,
// and 25 after a second call. Call it once per change of scale.
void ScaleSkinForm(QObject* owner, int numerator, int denominator)
{
    if (!owner)
        return;
    // The search is recursive, so controls inside panels are included; the owner itself is not in
    // the list.
    const QList<QObject*> components = owner->findChildren<QObject*>();
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        QObject* component = *it;
        const SkinScaleRule* rule = SkinScaleRuleOf(component);
        if (!rule)
            continue;
        for (const char* name : rule->switchesOff) {
            // setProperty with an undeclared name would add a dynamic property, hence the test
            // first.
            if (component->property(name).isValid())
                component->setProperty(name, false);
        }
        for (const char* name : rule->fonts)
            ScaleFontProperty(component, name, numerator, denominator);
        for (const char* name : rule->sizes)
            ScaleIntProperty(component, name, numerator, denominator);
        // The width stays as it is. Components that are not widgets have no height of their own
        // and are passed over.
        if (rule->scaleHeight) {
            if (auto* widget = qobject_cast<QWidget*>(component))
                widget->resize(widget->width(), MulDiv(widget->height(), numerator, denominator));
        }
    }
}

QRect CentredWithin(QPoint centre, QSize size, const QRect& area)
{
    // The (n - 1) / 2 matches QRect::center(), whose right edge is left + width - 1. A width of
    // 100 centred on 200 starts at 151 and ends at 250, and center() gives 200 again.
    QRect placed(centre - QPoint((size.width() - 1) / 2, (size.height() - 1) / 2), size);
    // An empty area means that no screen is known; clamping to it would push the rectangle to a
    // meaningless place.
    if (area.isEmpty())
        return placed;
    // The right and bottom edges first, so that the left and top win where
    // the rectangle cannot fit.
    placed.moveLeft(std::max(area.left(), std::min(placed.left(), area.left() + area.width() - size.width())));
    // For a height of 1200 in an area 1080 high starting at 0, the inner min gives -120 and the
    // outer max lifts it to 0, so the top edge stays in view and the bottom overhangs.
    placed.moveTop(std::max(area.top(), std::min(placed.top(), area.top() + area.height() - size.height())));
    return placed;
}

QMargins ReportedFrameMargins(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    // A widget has no window handle before its native window is made. The zero margins returned
    // here mean "not known" to WindowFrameMargins.
    if (!handle)
        return {};
    const QMargins reported = handle->frameMargins();
    // Margins that do not hold the window are from a frame being built.
    if (reported.left() < 0 || reported.top() < 0 || reported.right() < 0 || reported.bottom() < 0)
        return {};
    return reported;
}

QMargins WindowFrameMargins(const QWidget* window)
{
    if (const QMargins own = ReportedFrameMargins(window); !own.isNull())
        return own;
    // A dialog not yet shown has no frame of its own, so its owner's frame serves as the estimate.
    // The parent may be a control inside a window, hence window().
    if (const QWidget* owner = window->parentWidget())
        return ReportedFrameMargins(owner->window());
    return {};
}

QRect WindowFrame(const QWidget* window)
{
    // geometry() covers the client area only. A client of 400 x 300 at (100, 100) with margins 8,
    // 31, 8, 8 gives a frame of 416 x 339 at (92, 69).
    return window->geometry().marginsAdded(WindowFrameMargins(window));
}

QRect AvailableAreaAt(QPoint point, const QWidget* window)
{
    // A point outside every screen, as in a gap between monitors, has no screen; the window's own
    // is used then. An empty result makes CentredWithin skip its clamping.
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = window->screen();
    return screen ? screen->availableGeometry() : QRect();
}

// The size is that of the client area; the margins are added for centring and clamping and taken
// off again for the request. The result is the frame asked for, not one read back from the window
// system.
QRect PlaceFrameCentredOn(QWidget* window, QPoint centre, QSize size, const QMargins& margins)
{
    // The screen is the one under the centre, not the one the window is on now, so a dialog
    // follows its owner to another monitor.
    const QRect frame = CentredWithin(centre, size.grownBy(margins), AvailableAreaAt(centre, window));
    const QRect client(frame.topLeft() + QPoint(margins.left(), margins.top()), size);
    if (size != window->size() || !window->testAttribute(Qt::WA_WState_Created)) {
        // Size and place in one request: a resize alone would send the
        // window system the place it last reported with the new size.
        window->setGeometry(client);
    } else {
        // Moved only, so that a dialog that sizes itself on showing keeps
        // doing so. For a created window, move() places the client area at
        // the point plus the frame offset Qt knows (none before framing).
        window->move(client.topLeft() - (window->geometry().topLeft() - window->pos()));
    }
    return frame;
}

void CentreOnOwner(QWidget* dialog)
{
    // The dialog's size is passed unchanged, so a dialog already created is only moved. Without a
    // parent it stays where it is.
    if (QWidget* owner = dialog->parentWidget())
        PlaceFrameCentredOn(dialog, WindowFrame(owner->window()).center(), dialog->size(), WindowFrameMargins(dialog));
}

std::string AddTrailingBackslash(const std::string& path)
{
    // The separator is "/", whatever the name says. An empty path has no last character to test
    // and becomes "/".
    if (!path.empty() && path.back() == '/')
        return path;
    return path + '/';
}

std::string WinsockErrorText(int errorCode)
{
    static constexpr struct {
        int code;
        const char* text;
    } kErrors[] = {
        {6, "Specified event object handle is invalid."},
        {8, "Insufficient memory available."},
        {87, "One or more parameters are invalid."},
        {995, "Overlapped operation aborted."},
        {996, "Overlapped I/O event object not in signaled state."},
        {997, "Overlapped operations will complete later."},
        {10004, "Interrupted function call."},
        {10009, "File handle is not valid."},
        {10013, "Permission denied."},
        {10014, "Bad address."},
        {10022, "Invalid argument."},
        {10024, "Too many open files."},
        {10035, "Resource temporarily unavailable."},
        {10036, "Operation now in progress."},
        {10037, "Operation already in progress."},
        {10038, "Socket operation on nonsocket."},
        {10039, "Destination address required."},
        {10040, "Message too long."},
        {10041, "Protocol wrong type for socket."},
        {10042, "Bad protocol option."},
        {10043, "Protocol not supported."},
        {10044, "Socket type not supported."},
        {10045, "Operation not supported."},
        {10046, "Protocol family not supported."},
        {10047, "Address family not supported by protocol family."},
        {10048, "Address already in use."},
        {10049, "Cannot assign requested address."},
        {10050, "Network is down."},
        {10051, "Network is unreachable."},
        {10052, "Network dropped connection on reset."},
        {10053, "Software caused connection abort."},
        {10054, "Connection reset by peer."},
        {10055, "No buffer space available."},
        {10056, "Socket is already connected."},
        {10057, "Socket is not connected."},
        {10058, "Cannot send after socket shutdown."},
        {10059, "Too many references."},
        {10060, "Connection timed out."},
        {10061, "Connection refused."},
        {10062, "Cannot translate name."},
        {10063, "Name too long."},
        {10064, "Host is down."},
        {10065, "No route to host."},
        {10066, "Directory not empty."},
        {10067, "Too many processes."},
        {10068, "User quota exceeded."},
        {10069, "Disk quota exceeded."},
        {10070, "Stale file handle reference."},
        {10071, "Item is remote."},
        {10091, "Network subsystem is unavailable."},
        {10092, "Winsock.dll version out of range."},
        {11001, "Host not found."},
    };
    // The codes from 10004 up are Winsock's, the small ones general Windows errors. An unlisted
    // code gives an empty text, so the caller needs its own wording for that.
    for (const auto& entry : kErrors) {
        if (entry.code == errorCode)
            return entry.text;
    }
    return {};
}

int WinsockCodeFromErrno(int errnoValue)
{
    static constexpr struct {
        int errnoValue;
        int code;
    } kMap[] = {
        {ENOMEM, 8},           {EINTR, 10004},         {EBADF, 10009},         {EACCES, 10013},
        {EPERM, 10013},        {EFAULT, 10014},        {EINVAL, 10022},        {EMFILE, 10024},
        {EAGAIN, 10035},       {EWOULDBLOCK, 10035},   {EINPROGRESS, 10036},   {EALREADY, 10037},
        {ENOTSOCK, 10038},     {EDESTADDRREQ, 10039},  {EMSGSIZE, 10040},      {EPROTOTYPE, 10041},
        {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},
        {EPFNOSUPPORT, 10046}, {EAFNOSUPPORT, 10047},  {EADDRINUSE, 10048},    {EADDRNOTAVAIL, 10049},
        {ENETDOWN, 10050},     {ENETUNREACH, 10051},   {ENETRESET, 10052},     {ECONNABORTED, 10053},
        {ECONNRESET, 10054},   {ENOBUFS, 10055},       {EISCONN, 10056},       {ENOTCONN, 10057},
        {ESHUTDOWN, 10058},    {EPIPE, 10058},         {ETOOMANYREFS, 10059},  {ETIMEDOUT, 10060},
        {ECONNREFUSED, 10061}, {ELOOP, 10062},         {ENAMETOOLONG, 10063},  {EHOSTDOWN, 10064},
        {EHOSTUNREACH, 10065}, {ENOTEMPTY, 10066},     {EUSERS, 10068},        {EDQUOT, 10069},
        {ESTALE, 10070},       {EREMOTE, 10071},
    };
    // EAGAIN and EWOULDBLOCK are one number on Linux; the first row answers for both, with the
    // same code. Several errors share a code (EPERM and EACCES both give 10013), so the mapping
    // cannot be reversed. 0 means no counterpart, and WinsockErrorText has no text for it.
    for (const auto& entry : kMap) {
        if (entry.errnoValue == errnoValue)
            return entry.code;
    }
    return 0;
}

namespace {

// Fills the buffer from the kernel's cryptographic random source.
void FillRandom(unsigned char* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        // getrandom may deliver fewer bytes than asked for, so the loop continues behind those
        // already filled.
        const ssize_t got = getrandom(buffer + done, size - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Bytes obtained so far are kept; the device below fills only the rest.
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    if (done == size)
        return;
    // getrandom unavailable (old kernel, seccomp): the same source as a device.
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        while (done < size) {
            const ssize_t got = ::read(fd, buffer + done, size - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        ::close(fd);
    }
    // A partly filled buffer never reaches the caller: it gets random bytes throughout or an
    // exception.
    if (done != size)
        throw Exception("The system's random source is not available");
}

// A number from 0 to bound - 1 with equal odds (rejection of the biased tail).
unsigned UniformBelow(unsigned bound)
{
    // The bound must lie in 1 to 65536: 0 divides by zero, and a larger one makes the limit 0, so
    // the loop would never end. For 1000 the limit is 65000; values from there to 65535 are drawn
    // again, as otherwise 0 to 535 would come up 66 times and the rest 65 times.
    const unsigned limit = 65536u - 65536u % bound;
    for (;;) {
        unsigned char bytes[2];
        FillRandom(bytes, sizeof bytes);
        const unsigned value = (static_cast<unsigned>(bytes[0]) << 8) | bytes[1];
        if (value < limit)
            return value % bound;
    }
}

} // namespace

std::string RandomCode(int length)
{
    // Without this test the cast below would turn -1 into an enormous size.
    if (length < 0)
        throw Exception("RandomCode: the length must not be negative");
    std::string code;
    code.reserve(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        // Below 500 of 1000 a letter, otherwise a digit: each kind half the time.
        if (UniformBelow(1000) < 500)
            code += static_cast<char>('A' + UniformBelow(26));
        else
            code += static_cast<char>('0' + UniformBelow(10));
    }
    return code;
}

std::string Trim(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    // The cast matters where char is signed: accented letters above 127 would be negative there
    // and be cut off as blanks. Tabs, line ends and other control characters go along with spaces.
    // In an all-blank text first reaches last, and the result is empty.
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return text.substr(first, last - first);
}

bool KeepOwnerOnly(const std::string& path)
{
    const std::string native = win1252::ToUtf8(path);
    // A missing file is created empty, with owner-only access from its first moment. An existing
    // one keeps its content, and the mode given here has no effect on it.
    const int fd = ::open(native.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Covers the file that already existed with wider access. Working on the descriptor changes
    // the very file opened above, even if the path is renamed in between.
    const bool changed = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return changed;
}
