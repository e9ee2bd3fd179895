#pragma once

#include <QAbstractButton>

namespace vexlo {

// An on/off switch with its label before it, as the connection options and
// the playlist switch show them.
class SwitchToggle : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SwitchToggle(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int trackWidth = 32;
    static constexpr int trackHeight = 18;
    static constexpr int labelSpacing = 8;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vexlo
