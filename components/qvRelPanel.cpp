/*
 * Runs a row in which a check box switches on a condition button and two value fields, and the
 * condition decides which fields accept input. Ticking and unticking go through CheckClick, which
 * sets the condition to "[ ]" or empties everything. SetCondicao then narrows the fields to the
 * condition given. Code that fills the row should therefore call SetChecked first, then
 * SetCondicao, then the value setters, since each earlier step can overwrite what a later one
 * sets. The popup menu comes from outside and shares the order of kConditions.
 */
#include "components/qvRelPanel.h"

#include "platform/Component.h"
#include "platform/Label.h"
#include "platform/bsSkinCheckRadioBox.h"
#include "platform/bsSkinEdit.h"
#include "platform/bsSkinMenuButton.h"
#include "platform/bsSkinPopupMenu.h"

#include <QAction>
#include <QResizeEvent>

namespace {

constexpr char kDecimalSeparator = '.';
// The position counts: CondicaoClick compares menu item i with entry i, so a new order here needs
// the same order in the menu.
const char* const kConditions[6] = {"[ ]", "[x]", ">", "<", "=", "err"};

std::string Trim(const std::string& text)
{
    // Text of nothing but blanks gives an empty string. For "  > " both first and last are 2,
    // which leaves ">".
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

TqvRelPanel::TqvRelPanel(QObject* owner) : TbsSkinPanel(nullptr)
{
    SetOwner(this, owner);
    resize(330, 50);

    m_check = new TbsSkinCheckRadioBox(this);
    m_check->setParent(this);
    SetControlBounds(m_check, 6, 0, 100, 17);
    m_check->SetUseSkinFont(false);
    m_check->DefaultFont().SetName("MS Sans Serif");
    m_check->DefaultFont().SetHeight(-11);
    m_check->OnClick = [this](QObject* sender) { CheckClick(sender); };

    m_condicao = new TbsSkinMenuButton(this);
    m_condicao->setParent(this);
    m_condicao->SetSkinDataName("resizebutton");
    m_condicao->setFocusPolicy(Qt::NoFocus);
    ResizeControl(m_condicao, 30, 20);
    m_condicao->DefaultFont().SetName("MS Sans Serif");
    m_condicao->DefaultFont().SetHeight(14);
    m_condicao->DefaultFont().SetStyles(TFont::fsBold);
    m_condicao->SetMargin(1);
    m_condicao->setEnabled(false);
    m_condicao->OnClick = [this](QObject* sender) { CondicaoClick(sender); };

    m_ate = new TLabel(this);
    m_ate->setParent(this);
    m_ate->SetAutoSize(false);
    ResizeControl(m_ate, 33, m_ate->height());
    m_ate->Font().SetStyles(TFont::fsBold);
    m_ate->SetAlignment(TAlignment::taCenter);
    m_ate->SetCaption("a");
    m_ate->setEnabled(false);
    m_ate->SetTransparent(true);

    // One loop builds both fields alike, the minimum first. They start disabled, as the row starts
    // unticked.
    for (QPointer<TbsSkinEdit>* field : {&m_min, &m_max}) {
        auto* edit = new TbsSkinEdit(this);
        edit->setParent(this);
        edit->setEnabled(false);
        ResizeControl(edit, 34, 18);
        edit->DefaultFont().SetName("Arial");
        edit->DefaultFont().SetHeight(14);
        edit->OnKeyPress = [this](QObject* sender, char& key) { ValueKeyPress(sender, key); };
        *field = edit;
    }
    // Comes last because ArrumaPanel uses all five children without testing them.
    ArrumaPanel();
}

TqvRelPanel::~TqvRelPanel()
{
    delete m_check;
    delete m_condicao;
    delete m_ate;
    // The two fields are held in QPointers: one already deleted elsewhere reads as null, and
    // deleting null does nothing.
    delete m_min;
    delete m_max;
}

void TqvRelPanel::SetSkinPopupMenu(TbsSkinPopupMenu* menu)
{
    // The panel only refers to the menu; its destructor does not delete it.
    m_menu = menu;
}

void TqvRelPanel::SetChecked(bool checked)
{
    m_checked = checked;
    // The check box runs its click on every setting, which brings the other parts in line.
    m_check->SetChecked(checked);
}

void TqvRelPanel::SetCaption(const std::string& caption)
{
    m_caption = caption;
    m_check->SetCaption(caption);
}

void TqvRelPanel::SetCaptionAte(const std::string& caption)
{
    m_captionAte = caption;
    m_ate->SetCaption(caption);
}

std::string TqvRelPanel::GetCondicao() const
{
    return m_condicao->Caption();
}

void TqvRelPanel::SetCondicao(const std::string& condition)
{
    if (!m_condicao)
        return;
    const std::string text = Trim(condition);
    m_condicao->SetCaption(text);
    // An empty condition clears the button's caption but leaves the fields enabled or disabled as
    // they were.
    if (text.empty())
        return;
    // "err" takes no value, ">", "<" and "=" take the minimum only, and the two bracket forms take
    // both ends. Choosing ">" after "[ ]" thus disables the maximum and empties it, so no stale
    // upper end remains.
    m_min->setEnabled(text != "err");
    const bool range = text == "[ ]" || text == "[x]";
    m_ate->setEnabled(range);
    m_max->setEnabled(range);
    if (!range)
        m_max->SetText("");
}

std::string TqvRelPanel::GetMinValue() const
{
    return m_min->Text();
}

void TqvRelPanel::SetMinValue(const std::string& value)
{
    m_min->SetText(value);
}

std::string TqvRelPanel::GetMaxValue() const
{
    return m_max->Text();
}

void TqvRelPanel::SetMaxValue(const std::string& value)
{
    m_max->SetText(value);
}

void TqvRelPanel::CheckClick(QObject*)
{
    m_checked = m_check->Checked();
    if (m_checked) {
        // Ticking sets the range form whatever condition stood before, but leaves the texts of the
        // fields alone.
        m_condicao->SetCaption("[ ]");
        m_condicao->setEnabled(true);
        m_min->setEnabled(true);
        m_max->setEnabled(true);
        m_ate->setEnabled(true);
        // Has to follow the enabling above, as Qt gives no focus to a disabled widget.
        m_min->setFocus();
    } else {
        m_condicao->SetCaption("");
        m_min->SetText("");
        m_max->SetText("");
        m_condicao->setEnabled(false);
        m_min->setEnabled(false);
        m_max->setEnabled(false);
        m_ate->setEnabled(false);
    }
}

void TqvRelPanel::CondicaoClick(QObject*)
{
    if (!m_menu)
        return;
    const std::string current = m_condicao->Caption();
    // A menu shorter than six items has its existing items marked.
    for (int i = 0; i < m_menu->ItemCount(); ++i) {
        QAction* item = m_menu->Item(i);
        item->setCheckable(true);
        // The test i < 6 comes first and keeps a longer menu from reading past kConditions. With
        // ">" current, only item 2 is checked.
        item->setChecked(i < 6 && current == kConditions[i]);
    }
    if (OnPopupCondiction)
        OnPopupCondiction(this);
    // The handler may have exchanged or removed the menu through SetSkinPopupMenu, so it is tested
    // again before use.
    if (!m_menu)
        return;
    // The menu opens at the button's lower left corner, in screen coordinates.
    const QPoint corner = m_condicao->mapToGlobal(QPoint(0, m_condicao->height()));
    m_menu->Popup(corner.x(), corner.y());
}

void TqvRelPanel::CondicaoItemClick(QObject* sender)
{
    const auto* item = qobject_cast<const QAction*>(sender);
    if (!item)
        return;
    // The longest conditions have three characters, so the caption's first three are enough: "[x]
    // outside" gives "[x]". After a one-character condition the next two must be blanks, if there
    // are any: ">  above" gives ">".
    m_condicao->SetCaption(Trim(TbsSkinPopupMenu::Caption(item).substr(0, 3)));
}

void TqvRelPanel::ValueKeyPress(QObject*, char& key)
{
    // key is a reference, so the field receives the replaced character and a typed comma arrives
    // as a point.
    if (key == ',' || key == '.')
        key = kDecimalSeparator;
}

void TqvRelPanel::ArrumaPanel()
{
    const int W = width();
    const int H = height();
    // The parts right of the check box are placed from the right edge. At width 330 the button
    // stands at 170, the minimum at 210, the text between at 250 and the maximum at 290.
    MoveControl(m_check, m_check->x(), (H - m_check->height()) / 2);
    MoveControl(m_condicao, W - 160, (H - m_condicao->height()) / 2);
    MoveControl(m_ate, W - 80, (H - m_ate->height()) / 2);
    MoveControl(m_min, W - 120, (H - 18) / 2);
    MoveControl(m_max, W - 40, (H - 18) / 2);
    // Runs after the button has moved, because the check box fills the space up to it: from 6 to
    // 170, a width of 164.
    ResizeControl(m_check, m_condicao->x() - m_check->x(), m_check->height());
}

void TqvRelPanel::ChangeSkinData()
{
    TbsSkinPanel::ChangeSkinData();
    if (!m_check)
        return;
    m_check->SetSkinData(SkinData());
    m_condicao->SetSkinData(SkinData());
    m_min->SetSkinData(SkinData());
    m_max->SetSkinData(SkinData());
}

void TqvRelPanel::TextChanged()
{
    // Any control text becomes the caption, an empty one included, cut to kMaxTakenOverText.
    SetCaption(Text().substr(0, kMaxTakenOverText));
}

void TqvRelPanel::resizeEvent(QResizeEvent* event)
{
    TbsSkinPanel::resizeEvent(event);
    ArrumaPanel();
}
