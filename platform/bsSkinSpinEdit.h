#pragma once

#include <QSpinBox>

#include <cstdint>

// The skin pack's integer spin edit; with no range of its own it takes any
// 32-bit integer. Its value is what the field shows: a number still being
// typed counts, and one outside the range is taken to the nearer end of it
// (an empty field or a lone sign to the end nearer 0).
class TbsSkinSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit TbsSkinSpinEdit(QWidget* parent = nullptr);

    std::int32_t Value() const;
    void SetValue(std::int32_t value) { setValue(value); }
};
