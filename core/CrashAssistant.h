#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

// One page (form) of a crash-report assistant. Its child controls carry the
// names that the program's hooks look for: "ContactForm" has the labels
// "Label1" to "Label5", the edits "NameEdit", "MailEdit", "CompanyEdit",
// "LocalEdit" and "FoneEdit" and the check box "MemCheck"; "DetailsForm" has
// "Label1" and the memo "DetailsMemo"; "ScrShotForm" has the check box
// "AttachCheck", "Label1" and the picture "ScrShotImage". Any other name
// makes an empty page.
class TCrashAssistantForm : public QWidget {
    Q_OBJECT
public:
    explicit TCrashAssistantForm(const std::string& name, QWidget* parent = nullptr);

    std::string Name() const;
    // The page's heading and its short title.
    std::string Message;
    std::string Title;
    // The captions of the assistant's buttons while this page shows.
    std::string ContinueCaption = "Continue";
    std::string SkipCaption = "Skip";
    std::string CancelCaption = "Cancel";

    // Texts of named child controls (labels, edits, memos, check boxes);
    // empty, or nothing done, when the page has no such child.
    std::string ChildText(const std::string& child) const;
    void SetChildText(const std::string& child, const std::string& text);
    bool Checked(const std::string& child) const;
    void SetChecked(const std::string& child, bool checked);
};

// A crash-report assistant: its pages in order, shown one at a time with
// Continue (next page, or finish on the last), Skip (next page, its content
// left out) and Cancel (abandon).
class TCrashAssistant : public QDialog {
    Q_OBJECT
public:
    TCrashAssistant(const std::string& name, const std::vector<std::string>& pages, QWidget* parent = nullptr);

    std::string Name() const;
    int FormCount() const { return static_cast<int>(m_forms.size()); }
    TCrashAssistantForm* Forms(int index) const { return m_forms.at(static_cast<std::size_t>(index)); }
    TCrashAssistantForm* FormByName(const std::string& name) const;
    // Whether the user skipped the page (its content is left out).
    bool Skipped(const TCrashAssistantForm* form) const;

    // Shows the pages modally; true when the user went through the last one.
    bool Run();

private:
    void ShowPage(int index);
    void Advance(bool skip);

    std::vector<TCrashAssistantForm*> m_forms;
    std::vector<const TCrashAssistantForm*> m_skipped;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_heading = nullptr;
    QPushButton* m_continue = nullptr;
    QPushButton* m_skip = nullptr;
    QPushButton* m_cancel = nullptr;
    int m_current = 0;
};
