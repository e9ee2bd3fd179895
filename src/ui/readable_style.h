#pragma once

#include <QProxyStyle>

namespace vexlo {

// The desktop's style with edges that can be seen: text fields and pop-up
// menus get an outline in the controls' border colour and, with the focus,
// a ring in the focus colour (both 3:1 against their surroundings), where
// the desktop's style draws faint ones.
class ReadableStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit ReadableStyle(QStyle *base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace vexlo
