#pragma once

#include <QPalette>
#include <QProxyStyle>

namespace vexlo {

// The readable palette for what the system gives: our dark palette when the
// system's window colour is dark, our light one otherwise.
QPalette readablePalette(const QPalette &system);

// Applies the readable palette of the system's appearance to the running
// application now, and again whenever the desktop's theme or the style
// changes while it runs. The application and the screenshots both go
// through here. Main thread; idempotent.
void followSystemAppearance();

// The palette the platform and the style give, without ours.
QPalette systemPalette();

// A dark desktop where none runs (the offscreen platform): the screenshots
// and the tests set it to meet the dark appearance the way a desktop gives
// it, through the style's palette.
class StandInDarkDesktopStyle : public QProxyStyle
{
    Q_OBJECT
public:
    StandInDarkDesktopStyle();
    void polish(QPalette &palette) override;
    using QProxyStyle::polish;
    QPalette standardPalette() const override;
};

} // namespace vexlo
