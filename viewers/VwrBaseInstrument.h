#pragma once

#include "core/Language.h"
#include "viewers/ModelDescription.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IVirtualAlarmDialog;
class Packages;
struct PackageRow;
class QObject;
class QWidget;
class TbsSkinPanel;
class TInstrumento;
class TqvAlarmVariaveisGprsList;
class TqvLabeledDisplay;
class TqvOutputDisplay;
class TqvOutputShape;
class TqvPanelDisplay;

// The viewer of one instrument model. One object serves every instrument of
// its model (or models) on every server: it holds no state of an instrument,
// only its caption texts, fixed in the interface language of its creation,
// and the model's description. Every operation is given the instrument, the
// reply row or the panel it works on. Main thread only.
//
// A model viewer hands its TModelDescription to this base, whose operations
// then build, update and blank the model's panels, list its GPRS alarm
// variables, take its type fields from a GPRS frame and fill its
// virtual-alarm slots; a viewer overrides an operation only for what the
// description cannot say. Without a description the operations that need
// one do nothing (GetGprsFrameLength gives 0, ApplyGprsFrame false).
//
// BuildPanel and UpdatePanel read the reply row with the row getters, which
// raise EConvertError for a field whose text is no integer: the operation then
// stops at that field, the displays written before it keep their new texts,
// and the caller drops the reply.
class TVwrBaseInstrument {
public:
    TVwrBaseInstrument(const TVwrBaseInstrument&) = delete;
    TVwrBaseInstrument& operator=(const TVwrBaseInstrument&) = delete;
    virtual ~TVwrBaseInstrument();

    // The class name, for logs and the registry's table.
    virtual const char* ClassName() const = 0;

    // The click of a display, lamp or outputs panel: acts as a click on the
    // instrument panel it sits on (that panel's OnClick, with the panel as
    // sender); nothing when sender is no control or sits on no panel.
    // The handlers the factories give their controls forward the click the
    // same way without the viewer object, so that no panel refers to a viewer.
    virtual void DisplayClick(QObject* sender) const;
    // control Left + Width + 20.
    virtual std::int32_t NextLeft(const QWidget* control) const;
    // Sets the hint of the panel's direct child value displays named exactly
    // displayName from virtual-alarm pair alarm (1 to 6) of the row, divided
    // by VirtualAlarmScale(decimals) and shown with decimals; equal limits
    // leave the hint as it was.
    virtual void ShowVirtualAlarmHint(TqvPanelDisplay* panel, const std::string& displayName, const Packages* package,
                                      const PackageRow* row, std::int32_t alarm, std::int32_t decimals) const;
    // Sets up the dialog's slots from the instrument's pairs.
    virtual void FillVirtualAlarmRows(TInstrumento* instrument, IVirtualAlarmDialog* dialog, bool readOnly) const;
    // The instrument's row in the open data file; false without one, or
    // without an instrument.
    virtual bool SaveInstrument(TInstrumento* instrument) const;
    // Gives the panel its height and makes every display and lamp that
    // UpdatePanel looks up by name.
    virtual void BuildPanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const;
    // Shows one poll's values on a panel that BuildPanel filled.
    virtual void UpdatePanel(const Packages* package, const PackageRow* row, TqvPanelDisplay* panel) const;

    // Display and lamp factories. A new control belongs to owner (which frees
    // it and finds it by name); New... give it no parent, Add... the owner.
    virtual TqvLabeledDisplay* NewLabeledDisplay(QObject* owner, const std::string& caption,
                                                 const std::string& unit) const;
    virtual TqvLabeledDisplay* AddLabeledDisplay(QWidget* owner, const std::string& caption,
                                                 const std::string& unit) const;
    // Named name, or caption when name is empty, or unnamed.
    virtual TqvOutputDisplay* NewOutputDisplay(QObject* owner, const std::string& caption,
                                               const std::string& name) const;
    virtual TqvOutputShape* NewOutputShape(QObject* owner, const std::string& caption, const std::string& name) const;
    // NewOutputDisplay owned by and placed in parentPanel; name is not used.
    virtual TqvOutputDisplay* AddOutputDisplay(QWidget* parentPanel, const std::string& caption,
                                               const std::string& name) const;
    // The right-aligned panel of a row of lamps, owned by the instrument panel;
    // the caller gives it its parent.
    virtual TbsSkinPanel* NewOutputsPanel(TqvPanelDisplay* panel) const;
    // Centres the display in row rowIndex of rowCount rows of its parent,
    // below its caption label when that has a text; where the caption would
    // push the display past the row's bottom, the two are centred together.
    virtual void PlaceInRow(TqvLabeledDisplay* display, std::int32_t rowCount, std::int32_t rowIndex) const;
    // "---" or "N/R" in the panel's direct child value displays, its direct
    // child lamps off (lamps inside an outputs panel keep their state); the
    // number of the panel's child controls.
    virtual std::int32_t ShowNoData(TqvPanelDisplay* panel) const;
    virtual std::int32_t ShowNotResponding(TqvPanelDisplay* panel) const;

    // Appends the model's variables (new objects the list owns).
    virtual void GetGprsAlarmVariables(TqvAlarmVariaveisGprsList* list, const TInstrumento* instrument) const;
    virtual std::int32_t GetGprsFrameLength(const TInstrumento* instrument) const;
    // Runs the virtual-alarm dialog for an instrument of a local server and
    // sends the limits the user confirmed.
    virtual void EditVirtualAlarms(TInstrumento* instrument) const;
    // Takes the type fields from the frame's fixed bytes and stores the
    // instrument; a frame shorter than the bytes read changes nothing.
    virtual bool ApplyGprsFrame(TInstrumento* instrument, const std::uint8_t* frame, std::int32_t length) const;

    // Writes a value: a value display shows it with decimals ("Err" with the
    // error flag), a lamp is on for a value that is not 0. The control of that
    // name the panel owns (letter case ignored), or nil (nothing changed).
    QWidget* SetDisplayValue(TqvPanelDisplay* panel, const std::string& name, double value, std::int32_t decimals,
                             bool error) const;

    // The text of a key in the base table and in the description's table.
    std::string BaseText(const std::string& key) const;
    std::string ClassText(std::string_view key) const;
    const TModelDescription* Model() const { return m_model; }

    // The integers of virtual-alarm pair 1 to 6 of an instrument; raises
    // Exception for another pair number.
    static std::int32_t& UpperLimit(TInstrumento& instrument, std::int32_t pair);
    static std::int32_t& LowerLimit(TInstrumento& instrument, std::int32_t pair);

protected:
    // model: the description the operations run (nil: none); its caption
    // table gets a Language of its own.
    explicit TVwrBaseInstrument(const TModelDescription* model = nullptr);

    // A caption table of a class level of its own (each viewer class level
    // has one); the Language is kept until the viewer goes.
    const Language& AddClassLanguage(const LanguageTable* table, std::int32_t rows);

    // EditVirtualAlarms for a model whose slots are not in pair order: slot k
    // (0 to 5) goes back into pair pairOfSlot[k] on OK.
    void EditVirtualAlarmsByPairs(TInstrumento* instrument, const std::array<std::int32_t, 6>& pairOfSlot) const;

    // The pieces of EditVirtualAlarms, for a viewer that runs the dialog its
    // own way. Read-only unless the instrument's server is a local one whose
    // login profile is 2 or less.
    static bool VirtualAlarmsReadOnly(const TInstrumento& instrument);
    // Shows the dialog modally; false when the instrument was freed meanwhile
    // (its server disconnected), which leaves nothing to save and nothing of
    // it to read. saves: OK would save the limits (not read-only); OK then
    // tells once, titled with the dialog, that the link is lost, unless the
    // server was freed too (the data file or the program closed).
    static bool ShowVirtualAlarmDialog(TInstrumento* instrument, IVirtualAlarmDialog& dialog, bool saves);
    // Sends the instrument's twelve limits over its server's link; a refusal,
    // a failed link or no link at all shows a warning titled title, unless
    // the data file or the program was closed while the save waited (which
    // frees the instrument: nothing reads it once the save has gone out).
    static void SendVirtualAlarms(TInstrumento& instrument, const std::string& title);

    // The description's outputs panel and lamps on the panel, for a viewer
    // whose own BuildPanel places its displays another way.
    void BuildLamps(const TRowValues& values, TqvPanelDisplay* panel) const;

    // One update step on the panel, for a viewer whose own UpdatePanel adds
    // steps of a description to its own code.
    void RunUpdateStep(const TUpdateStep& step, const TRowValues& row, TqvPanelDisplay* panel) const;

private:
    // Made in the interface language at creation, never switched.
    std::unique_ptr<Language> m_language;
    std::vector<std::unique_ptr<Language>> m_classLanguages;
    const TModelDescription* m_model;
    const Language* m_modelLanguage = nullptr;
};
