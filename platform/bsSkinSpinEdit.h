#pragma once

#include <QSpinBox>

#include <cstdint>

// The skin pack's integer spin edit; with no range of its own it takes any
// 32-bit integer.
class TbsSkinSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit TbsSkinSpinEdit(QWidget* parent = nullptr);

    std::int32_t Value() const { return value(); }
    void SetValue(std::int32_t value) { setValue(value); }
};
