#pragma once

#include "platform/Vcl.h"
#include "platform/bsSkinPanel.h"

#include <string>

class TLabel;
class TShape;
class TStaticText;

// A one-line reading row on a skinned panel: a caption at the left, an alarm
// lamp, the value in digital digits and a unit label at the right. The lamp,
// value and unit keep their distance to the right edge when the row is
// resized (the unit label also stretches with it).
class TqvPlex57Display : public TbsSkinPanel {
    Q_OBJECT
public:
    // owner frees the row (see platform/Component.h); it gets no parent.
    explicit TqvPlex57Display(QObject* owner = nullptr);

    bool ShowDisplay() const { return m_showDisplay; }
    void SetShowDisplay(bool show);
    std::string GetCaption() const;
    void SetCaption(const std::string& caption);
    std::string GetUnity() const;
    void SetUnity(const std::string& unity);
    std::string GetValue() const;
    void SetValue(const std::string& value);
    bool AlarmStatus() const { return m_alarmStatus; }
    void SetAlarmStatus(bool alarm);
    bool CaptionMouseHover() const { return m_captionMouseHover; }
    void SetCaptionMouseHover(bool hover);

    TLabel* CaptionLabel() const { return m_caption; }
    TShape* AlarmLamp() const { return m_lamp; }
    TStaticText* ValueField() const { return m_value; }
    TLabel* UnitLabel() const { return m_unit; }

    TNotifyEvent OnCaptionClick;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Resize();

    QSize m_placedSize;
    bool m_showDisplay = true;
    bool m_alarmStatus = false;
    bool m_captionMouseHover = false;
    TLabel* m_caption = nullptr;
    TShape* m_lamp = nullptr;
    TStaticText* m_value = nullptr;
    TLabel* m_unit = nullptr;
};
