#pragma once
// An on/off switch drawn as a sliding knob. It is a check box underneath, so
// code and tests treat it like one (isChecked, setChecked, click, toggled).

#include <QCheckBox>
#include <QColor>

class TToggleSwitch : public QCheckBox {
    Q_OBJECT
public:
    explicit TToggleSwitch(QWidget *parent = nullptr);

    void SetOnColor(const QColor &c)
    {
        m_on = c;
        update();
    }

    QSize sizeHint() const override { return {56, 32}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    QColor m_on{0x2F, 0x9F, 0xF2};
};
