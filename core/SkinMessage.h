#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

class TbsSkinData;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };

// A set of message-box buttons: TMsgDlgButtons{mbOK, mbCancel}.
class TMsgDlgButtons {
public:
    TMsgDlgButtons() = default;
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn b : buttons)
            m_bits |= 1u << b;
    }
    bool Contains(TMsgDlgBtn b) const { return (m_bits & (1u << b)) != 0; }
    bool Empty() const { return m_bits == 0; }

private:
    std::uint32_t m_bits = 0;
};

// The result of a box: the button pressed.
inline constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
                     mrClose = 8, mrHelp = 9, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14;

// One button of a box: its caption (with "&" before its access key) and the
// result it gives.
struct TMessageButton {
    int Result = mrNone;
    std::string Caption;
};

// One box the program shows: a message with buttons, or a one-line prompt.
// Texts are the system's Windows-1252 texts and are shown as plain text.
struct TMessageBox {
    enum class Kind { Message, Input };
    Kind BoxKind = Kind::Message;
    TMsgDlgType Type = mtInformation;
    std::string Title;
    std::string Text; // the message, or the prompt of an input box
    std::vector<TMessageButton> Buttons; // in the order shown; the first is the default
    std::string Value;                   // input box: the text offered
    int HelpContext = 0;
    // The answer when the box is closed without a button (Escape, the
    // window's close button, nobody to answer); -1: its Cancel, No or Close
    // button, else its last one.
    int EscapeResult = -1;
};

struct TMessageAnswer {
    int Result = mrNone;
    std::string Value; // input box: the text confirmed
};

// The one message service of the program: every message box, question and
// prompt goes through it, so a test reads each box and answers it. Without a
// presenter of its own it shows Qt boxes on the main thread when a display
// exists; otherwise (offscreen, another thread) it writes the box to the
// standard error and gives the answer of its cancelling button.
class TMessageService {
public:
    using Presenter = std::function<TMessageAnswer(const TMessageBox&)>;

    TMessageAnswer Show(const TMessageBox& box);
    // An empty presenter restores the standard one; returns the previous one.
    Presenter SetPresenter(Presenter presenter);

    static TMessageAnswer QtPresenter(const TMessageBox& box);
    static TMessageAnswer ConsolePresenter(const TMessageBox& box);
    // The answer of a box that nobody answers: its EscapeResult, else its
    // Cancel, No or Close button, else its last button; an input box is
    // cancelled.
    static TMessageAnswer CancelAnswer(const TMessageBox& box);
    // Whether boxes can be shown to a person (a real display platform).
    static bool DisplayAvailable();

private:
    std::mutex m_mutex;
    Presenter m_presenter;
};

TMessageService& MessageService();

// A presenter for tests: records every box and answers from a queue of
// answers; with the queue empty, a box gets its cancelling answer. Installs
// itself for its lifetime.
class TMessageScript {
public:
    TMessageScript();
    ~TMessageScript();
    TMessageScript(const TMessageScript&) = delete;
    TMessageScript& operator=(const TMessageScript&) = delete;

    void Answer(int result, const std::string& value = {});
    // Called with each box before its answer is taken (a test may act on
    // the program there, as a user would while the box is open).
    std::function<void(const TMessageBox&)> OnBox;
    std::vector<TMessageBox> Boxes;

private:
    TMessageAnswer Present(const TMessageBox& box);
    std::deque<TMessageAnswer> m_answers;
    TMessageService::Presenter m_previous;
};

// The skinned message box: buttons and default titles in the skin's
// translated texts. Fonts and skin element names are those the program's
// boxes are drawn with.
class TbsSkinMessage {
public:
    explicit TbsSkinMessage(const TbsSkinData* skin) : m_skin(skin) {}

    // Shows the message titled with caption (the type's title when empty)
    // and returns the button pressed (mrOk, mrYes...).
    int MessageDlg(const std::string& message, const std::string& caption, TMsgDlgType type, TMsgDlgButtons buttons,
                   int helpContext = 0) const;

    std::string ButtonCaption(TMsgDlgBtn button) const;
    std::string TypeCaption(TMsgDlgType type) const;

    std::string ButtonSkinDataName = "button";
    std::string MessageLabelSkinDataName = "stdlabel";
    std::string FontName = "Arial";
    int FontHeight = 14;
    bool UseSkinFont = true;
    bool ShowAgainCheckBox = false;
    bool AlphaBlend = false;

private:
    std::string SkinText(const char* key) const;
    const TbsSkinData* m_skin;
};

// The skinned one-line prompt.
class TbsSkinInputDialog {
public:
    explicit TbsSkinInputDialog(const TbsSkinData* skin) : m_skin(skin) {}

    // Shows the prompt with value as its text; true with value replaced by
    // the confirmed text, false (value unchanged) when cancelled.
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) const;

    std::string ButtonSkinDataName = "button";
    std::string LabelSkinDataName = "stdlabel";
    std::string EditSkinDataName = "edit";
    std::string FontName = "Arial";
    int FontHeight = 14;

private:
    const TbsSkinData* m_skin;
};
