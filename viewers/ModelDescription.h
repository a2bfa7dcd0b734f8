#pragma once

#include "core/Language.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

class Packages;
struct PackageRow;
class TInstrumento;
class TqvCustomOutput;
class TqvLabeledDisplay;
class TqvPanelDisplay;
class TVwrBaseInstrument;

// What a model viewer knows of its instrument model, as data: the panel it
// builds, how a reply row becomes display texts and lamp states, its GPRS
// alarm variables, its reading-frame length and type fields, and the slots of
// its virtual-alarm dialog. TVwrBaseInstrument runs a description; a viewer
// class hands its own to the base and overrides an operation only where its
// model's logic does not fit (docs/viewers.md). Descriptions are constant and
// shared by every instrument of the model.

// The integers the rules of a description test.
class TValueSource {
public:
    virtual std::int64_t Int(std::string_view field) const = 0;

protected:
    ~TValueSource() = default;
};

// A reply row: a field by name through the row getter, 0 when absent;
// EConvertError for a text that is not a 32-bit integer. Every read reads the
// row again, so a rule reads exactly when its step runs.
class TRowValues final : public TValueSource {
public:
    TRowValues(const Packages* package, const PackageRow* row) : m_package(package), m_row(row) {}
    std::int64_t Int(std::string_view field) const override;
    const Packages* Package() const { return m_package; }
    const PackageRow* Row() const { return m_row; }

private:
    const Packages* m_package;
    const PackageRow* m_row;
};

// An instrument: "tipo", "tipo2", "modelo" and "status" are its fields that the
// reply fields of those names carry; any other name reads 0.
class TInstrumentValues final : public TValueSource {
public:
    explicit TInstrumentValues(const TInstrumento& instrument) : m_instrument(instrument) {}
    std::int64_t Int(std::string_view field) const override;

private:
    const TInstrumento& m_instrument;
};

// A test of one integer.
struct TFieldTest {
    enum class Kind { Equals, NotEquals, Above, AtLeast, AnyBitSet, NoBitSet, EqualsEither, InRange, OutOfRange };
    std::string_view Field;
    Kind Test = Kind::Equals;
    std::int64_t Value = 0; // the compared value, the bit mask, or a range's low bound
    std::int64_t Other = 0; // EqualsEither: the second value that passes; a range's high bound

    bool Holds(const TValueSource& values) const;
};

constexpr TFieldTest Is(std::string_view field, std::int64_t value)
{
    return {field, TFieldTest::Kind::Equals, value};
}
constexpr TFieldTest IsNot(std::string_view field, std::int64_t value)
{
    return {field, TFieldTest::Kind::NotEquals, value};
}
constexpr TFieldTest Above(std::string_view field, std::int64_t value)
{
    return {field, TFieldTest::Kind::Above, value};
}
constexpr TFieldTest AtLeast(std::string_view field, std::int64_t value)
{
    return {field, TFieldTest::Kind::AtLeast, value};
}
// The integer is one of two values (IsEither("ModoOperacao", 1, 3)).
constexpr TFieldTest IsEither(std::string_view field, std::int64_t value, std::int64_t other)
{
    return {field, TFieldTest::Kind::EqualsEither, value, other};
}
// Any of the mask's bits is set (BitsSet("tipo", 1): an odd "tipo").
constexpr TFieldTest BitsSet(std::string_view field, std::int64_t mask)
{
    return {field, TFieldTest::Kind::AnyBitSet, mask};
}
constexpr TFieldTest BitsClear(std::string_view field, std::int64_t mask)
{
    return {field, TFieldTest::Kind::NoBitSet, mask};
}
// low <= value <= high, or its opposite.
constexpr TFieldTest InRange(std::string_view field, std::int64_t low, std::int64_t high)
{
    return {field, TFieldTest::Kind::InRange, low, high};
}
constexpr TFieldTest OutOfRange(std::string_view field, std::int64_t low, std::int64_t high)
{
    return {field, TFieldTest::Kind::OutOfRange, low, high};
}

// A value fixed by the description, or chosen by a test.
template <class T> struct TChoice {
    TChoice(T fixed) : IfTrue(fixed), IfFalse(fixed) {}
    TChoice(const TFieldTest& when, T ifTrue, T ifFalse) : When(when), IfTrue(ifTrue), IfFalse(ifFalse) {}
    template <class U> TChoice(const TChoice<U>& other) : When(other.When), IfTrue(other.IfTrue), IfFalse(other.IfFalse)
    {
    }

    T Of(const TValueSource& values) const { return !When || When->Holds(values) ? IfTrue : IfFalse; }

    std::optional<TFieldTest> When;
    T IfTrue;
    T IfFalse;
};

template <class T> TChoice<T> Choose(const TFieldTest& when, T ifTrue, T ifFalse)
{
    return TChoice<T>(when, ifTrue, ifFalse);
}

// Bounds of a reading, both valid.
struct TRange {
    std::int64_t Low = 0;
    std::int64_t High = 0;
};

// Temperature units by a test of the reply row: "°F" when it holds.
TChoice<std::string_view> FahrenheitWhen(const TFieldTest& when);

// One value display. BuildPanel makes the displays in the order listed: each
// with AddLabeledDisplay (the class text of CaptionKey + CaptionSuffix, Unit),
// named Name; the
// first of its row at CaptionMargin + CaptionWidth + 20 of the panel, each
// further one of the same row at NextLeft of the one before; then Tweak; then
// PlaceInRow (RowCount, Row).
struct TDisplayDesc {
    std::string_view Name = {};
    std::string_view CaptionKey = {};
    std::string_view CaptionSuffix = {};
    TChoice<std::string_view> Unit = std::string_view();
    // A unit that is translated ("%UR"): the class text of this key, in place of Unit.
    std::string_view UnitKey = {};
    std::int32_t Row = 0;
    std::int32_t RowCount = 1;
    // The display is made only when this holds on the building row.
    std::optional<TFieldTest> Only = {};
    // A change of the model's own (a font size, a colour, hints off).
    std::function<void(TqvLabeledDisplay& display, const TRowValues& row)> Tweak = {};
};

// One output lamp, made after the displays with NewOutputDisplay (panel,
// Caption, Name) and so named after its caption unless Name is given, in an
// outputs panel made for the lamps (none when the model has no lamps), in
// the order listed.
struct TLampDesc {
    std::string_view Caption;
    // 0 keeps the factory's width.
    std::int32_t Width = 0;
    std::function<void(TqvCustomOutput& lamp, const TRowValues& row)> Tweak = {};
    std::string_view Name = {};
};

// One step of UpdatePanel. The steps run in the order listed and each one
// writes before the next one reads, so that a field that is no number stops
// the update where the model's own order has it.
struct TUpdateStep {
    enum class Kind { Value, Lamp, Hint, Custom };
    Kind What = Kind::Value;
    // The display or lamp written, and the reply field read.
    std::string_view Name;
    std::string_view Field;
    // Value: reads Decimals, Multiplier, then the field (v = field x
    // Multiplier, as a 64-bit integer), then Range and Error; writes v x Scale
    // with those decimals, or "Err" when v lies outside Range or Error holds.
    TChoice<std::int32_t> Decimals = 0;
    TChoice<std::int64_t> Multiplier = std::int64_t {1};
    double Scale = 1.0;
    std::optional<TChoice<TRange>> Range = {};
    std::optional<TFieldTest> Error = {};
    // Lamp: on when the field (its bits in Mask, when Mask is not 0) is not 0.
    std::int64_t Mask = 0;
    // Hint: virtual-alarm pair 1 to 6 of the row, shown with Decimals.
    std::int32_t Pair = 0;
    // Custom: a step of the model's own.
    std::function<void(const TVwrBaseInstrument& viewer, const TRowValues& row, TqvPanelDisplay* panel)> Run = {};

    TUpdateStep WithDecimals(TChoice<std::int32_t> decimals) const;
    TUpdateStep Times(TChoice<std::int64_t> multiplier) const;
    TUpdateStep Scaled(double scale) const;
    TUpdateStep Within(TChoice<TRange> range) const;
    TUpdateStep ErrorWhen(const TFieldTest& error) const;
};

TUpdateStep ShowValue(std::string_view display, std::string_view field);
TUpdateStep ShowLamp(std::string_view lamp, std::string_view field, std::int64_t mask = 0);
TUpdateStep ShowHint(std::string_view display, std::int32_t pair, TChoice<std::int32_t> decimals);
TUpdateStep RunStep(std::function<void(const TVwrBaseInstrument&, const TRowValues&, TqvPanelDisplay*)> run);

// One GPRS alarm variable (TqvAlarmVariavelGprs); Position and Decimals may
// depend on the instrument ("tipo", "modelo"...), read when the list is filled.
struct TGprsVariableDesc {
    std::string_view Name;
    std::int32_t DataType = 0;
    TChoice<std::int32_t> Position = 0;
    TChoice<std::int32_t> Decimals = 0;
    std::int32_t Mask = 0;
};

// The bytes of a GPRS reading frame that hold the type fields: Tipo = (frame
// byte TipoByte & TipoMask) + TipoOffset, the same for Tipo2; -1 takes
// nothing. A model that takes neither stores nothing either.
struct TFrameTypeFields {
    std::int32_t TipoByte = -1;
    std::uint8_t TipoMask = 0xFF;
    std::int32_t Tipo2Byte = -1;
    std::uint8_t Tipo2Mask = 0xFF;
    // Added to the byte: a type told by a model code (12 and 13 give 0 and 1).
    std::int32_t TipoOffset = 0;
    std::int32_t Tipo2Offset = 0;
};

// One slot of the virtual-alarm dialog, slot n being the n-th listed.
struct TSlotDesc {
    enum class Edit { WhenWritable, Never };
    // The caption is " " + the class text of CaptionKey + Suffix; an empty
    // key (and no Caption) makes a spare slot: no caption, never enabled,
    // limits 0.
    std::string_view CaptionKey = {};
    // Decimals of the slot's edits, by the instrument's fields.
    TChoice<std::int32_t> Decimals = 0;
    // The pair 1 to 6 the slot shows and gives back.
    std::int32_t Pair = 0;
    Edit Enabled = Edit::WhenWritable;
    std::string_view Suffix = " ";
    // A class text with a "%s" gets this text in its place (FormatText).
    std::string_view CaptionArg = {};
    // A caption that is no class text (" Sensor 1 "), shown as it stands.
    std::string_view Caption = {};
};

inline TSlotDesc SpareSlot(TChoice<std::int32_t> decimals)
{
    return TSlotDesc {.CaptionKey = {}, .Decimals = decimals, .Pair = 0, .Enabled = TSlotDesc::Edit::Never};
}

// A slot showing limits the instrument keeps in its own set-up: never
// enabled, captioned " " + the class text of captionKey + " (Setup) ".
inline TSlotDesc SetupLimitSlot(std::string_view captionKey, TChoice<std::int32_t> decimals, std::int32_t pair)
{
    return TSlotDesc {.CaptionKey = captionKey,
                      .Decimals = decimals,
                      .Pair = pair,
                      .Enabled = TSlotDesc::Edit::Never,
                      .Suffix = " (Setup) "};
}

struct TModelDescription {
    // The class caption table the display captions and slot captions come from.
    const LanguageTable* Captions = nullptr;
    std::int32_t CaptionRows = 0;
    std::int32_t PanelHeight = 40;
    // Reply fields the model's building step reads up front, in this order,
    // once the panel has its height and before it makes any display: one
    // that is no integer stops the build there, with no display or lamp
    // made, as the model's own order of steps has it. The displays and
    // lamps that depend on such a field read it again when they are made.
    std::vector<std::string_view> BuildReads = {};
    std::vector<TDisplayDesc> Displays = {};
    std::vector<TLampDesc> Lamps = {};
    std::vector<TUpdateStep> Update = {};
    std::vector<TGprsVariableDesc> GprsVariables = {};
    // From 1 to 255: the rule serialiser writes it into one byte.
    std::int32_t FrameLength = 0;
    TFrameTypeFields TypeFields = {};
    // Pixels the outputs panel of the lamps is made wider than its default
    // (narrower when negative).
    std::int32_t OutputsExtraWidth = 0;
    // Slots 4 and 5 are shown (the model has six slots).
    bool ExtraSlots = false;
    // Slots from 0 on; the slots not listed are not touched.
    std::vector<TSlotDesc> Slots = {};
};
