/*
 * Evaluates the tests of a model description and builds its update steps. A test asks a value
 * source for one integer, so the same test runs on a reply row or on an instrument. The ShowValue,
 * ShowLamp, ShowHint and RunStep functions start a step of one kind with the remaining members at
 * their defaults, and the chained TUpdateStep methods then refine it.
 */
#include "viewers/ModelDescription.h"

#include "comm/Packages.h"
#include "core/Instrumento.h"

#include <utility>

std::int64_t TRowValues::Int(std::string_view field) const
{
    // Without a package each field reads 0, so a test such as Is(field, 0) holds.
    return m_package ? m_package->GetRowFieldInt(m_row, field) : 0;
}

std::int64_t TInstrumentValues::Int(std::string_view field) const
{
    if (field == "tipo")
        return m_instrument.Tipo;
    if (field == "tipo2")
        return m_instrument.Tipo2;
    if (field == "modelo")
        return m_instrument.Model;
    if (field == "status")
        return m_instrument.Status;
    return 0;
}

bool TFieldTest::Holds(const TValueSource& values) const
{
    // Read once, before the kind is looked at, so a text that is no integer raises whatever the
    // test is.
    const std::int64_t v = values.Int(Field);
    switch (Test) {
    case Kind::Equals:
        return v == Value;
    case Kind::NotEquals:
        return v != Value;
    case Kind::Above:
        return v > Value;
    case Kind::AtLeast:
        return v >= Value;
    case Kind::AnyBitSet:
        // With v = 6, mask 2 passes and mask 1 does not; a mask of 0 never passes.
        return (v & Value) != 0;
    case Kind::NoBitSet:
        return (v & Value) == 0;
    case Kind::EqualsEither:
        return v == Value || v == Other;
    case Kind::InRange:
        return v >= Value && v <= Other;
    case Kind::OutOfRange:
        return v < Value || v > Other;
    }
    return false;
}

TChoice<std::string_view> FahrenheitWhen(const TFieldTest& when)
{
    // The degree sign is one Latin-1 byte; the literal is split because F and C would otherwise be
    // read as further hex digits of the escape.
    return Choose<std::string_view>(when, "\xB0" "F", "\xB0" "C");
}

TUpdateStep TUpdateStep::WithDecimals(TChoice<std::int32_t> decimals) const
{
    // Changes a copy, so the result must be used: the step it is called on stays as it was.
    TUpdateStep step = *this;
    step.Decimals = std::move(decimals);
    return step;
}

TUpdateStep TUpdateStep::Times(TChoice<std::int64_t> multiplier) const
{
    TUpdateStep step = *this;
    step.Multiplier = std::move(multiplier);
    return step;
}

TUpdateStep TUpdateStep::Scaled(double scale) const
{
    TUpdateStep step = *this;
    step.Scale = scale;
    return step;
}

TUpdateStep TUpdateStep::Within(TChoice<TRange> range) const
{
    TUpdateStep step = *this;
    step.Range = std::move(range);
    return step;
}

TUpdateStep TUpdateStep::ErrorWhen(const TFieldTest& error) const
{
    TUpdateStep step = *this;
    step.Error = error;
    return step;
}

TUpdateStep ShowValue(std::string_view display, std::string_view field)
{
    TUpdateStep step;
    step.What = TUpdateStep::Kind::Value;
    // Name and Field are views: the caller's texts must outlive the step.
    step.Name = display;
    step.Field = field;
    return step;
}

TUpdateStep ShowLamp(std::string_view lamp, std::string_view field, std::int64_t mask)
{
    TUpdateStep step;
    step.What = TUpdateStep::Kind::Lamp;
    step.Name = lamp;
    step.Field = field;
    step.Mask = mask;
    return step;
}

TUpdateStep ShowHint(std::string_view display, std::int32_t pair, TChoice<std::int32_t> decimals)
{
    TUpdateStep step;
    step.What = TUpdateStep::Kind::Hint;
    step.Name = display;
    step.Pair = pair;
    step.Decimals = std::move(decimals);
    return step;
}

TUpdateStep RunStep(std::function<void(const TVwrBaseInstrument&, const TRowValues&, TqvPanelDisplay*)> run)
{
    TUpdateStep step;
    step.What = TUpdateStep::Kind::Custom;
    step.Run = std::move(run);
    return step;
}
