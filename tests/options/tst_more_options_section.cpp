// The "More Options" section shows its options model and forwards what the
// user does to it.
#include "options/download_options_model.h"
#include "support/option_edits.h"
#include "support/stored_settings.h"
#include "support/test_sandbox.h"
#include "options/more_options_view.h"
#include "ui/switch_toggle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest/QtTest>

using namespace vexlo;

namespace {

// Finds a widget by type and object name. A missing one ends the whole test program, which lets
// callers use the result without a null check. The object names are thus part of what the view
// promises.
template<typename T = QWidget>
T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// QComboBox emits activated only when the user picks an entry, not on setCurrentIndex, so the
// signal is emitted by hand after the index is set. A failed QVERIFY leaves only this helper; the
// calling test is marked as failed but runs on.
void choose(QComboBox *box, const QString &label)
{
    const int index = box->findText(label);
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

} // namespace

class TestMoreOptionsSection : public QObject
{
    Q_OBJECT

private slots:
    void init() { test::clearStoredSettings(); }

    void foldedUntilOpened()
    {
        // A widget counts as visible only when its parents are shown. Without show() the body
        // would seem folded whatever its state.
        DownloadOptionsModel options({QStringLiteral("main")});
        MoreOptionsSection section(&options);
        section.show();
        QVERIFY(!child(&section, "moreOptionsBody")->isVisible());
        QTest::mouseClick(child(&section, "moreOptionsHeader"), Qt::LeftButton);
        QVERIFY(section.isExpanded());
        QVERIFY(child(&section, "moreOptionsBody")->isVisible());
    }

    // Works the controls as a user would, then compares the whole of MoreOptions, so a control
    // that changes a second option by mistake is caught too.
    void controlsChangeTheModel()
    {
        DownloadOptionsModel options({QStringLiteral("bulk"), true});
        MoreOptionsSection section(&options);
        section.setExpanded(true);
        section.show();
        // Languages and captions wait for subtitles to be chosen.
        QVERIFY(!child(&section, "subtitleLanguagesField")->isEnabled());
        // Has to come before the languages are typed, since a disabled field takes no keys.
        choose(child<QComboBox>(&section, "subtitleModePicker"), QStringLiteral("Embedded in the video"));
        QVERIFY(child(&section, "subtitleLanguagesField")->isEnabled());
        QTest::keyClicks(child(&section, "subtitleLanguagesField"), QStringLiteral("en, de"));
        child<SwitchToggle>(&section, "automaticCaptionsToggle")->click();
        choose(child<QComboBox>(&section, "sponsorBlockPicker"), QStringLiteral("Remove"));
        // The boxes are found by their label. Sponsor is ticked by default, so its click removes
        // it, while the click on Outro adds that one; selfpromo and interaction stay, which gives
        // the three categories expected below.
        for (QCheckBox *box : section.findChildren<QCheckBox *>()) {
            if (box->text() == QLatin1String("Outro") || box->text() == QLatin1String("Sponsor"))
                box->click();
        }
        child<SwitchToggle>(&section, "embedThumbnailToggle")->click();
        // Chapters are embedded by default, so this click turns them off, whereas the one on the
        // thumbnail turns it on.
        child<SwitchToggle>(&section, "embedChaptersToggle")->click();
        QTest::keyClicks(child(&section, "rangeStartField"), QStringLiteral("00:00:01"));
        QTest::keyClicks(child(&section, "rangeEndField"), QStringLiteral("00:00:03"));
        QVERIFY(!child(&section, "speedLimitField")->isEnabled());
        // The toggle comes first because the speed field is disabled until there is a limit.
        child<SwitchToggle>(&section, "limitSpeedToggle")->click();
        child<QSpinBox>(&section, "speedLimitField")->setValue(250);
        choose(child<QComboBox>(&section, "fileNamePicker"), QStringLiteral("Title and ID"));

        MoreOptions expected;
        expected.subtitles = SubtitleMode::embedded;
        expected.subtitleLanguages = QStringLiteral("en, de");
        expected.automaticCaptions = true;
        expected.sponsorBlock = SponsorBlockMode::remove;
        expected.sponsorBlockCategories = {QStringLiteral("selfpromo"), QStringLiteral("interaction"),
                                           QStringLiteral("outro")};
        expected.embedThumbnail = true;
        expected.embedChapters = false;
        expected.rangeStart = QStringLiteral("00:00:01");
        expected.rangeEnd = QStringLiteral("00:00:03");
        expected.speedLimitKilobytes = 250;
        expected.fileNamePattern = FileNamePattern::titleAndId;
        QCOMPARE(options.options().more, expected);

        // Turning the limit off keeps nothing of it.
        child<SwitchToggle>(&section, "limitSpeedToggle")->click();
        // Zero is how the model says that there is no limit; the 250 set before must not stay
        // behind the toggle.
        QCOMPARE(options.options().more.speedLimitKilobytes, 0);
    }

    void showsTheModel()
    {
        DownloadOptionsModel options({QStringLiteral("main")});
        // Built while the model still holds its defaults, so the values checked below can only
        // arrive through the model's change. It need not be shown for that.
        MoreOptionsSection section(&options);
        MoreOptions more;
        more.subtitles = SubtitleMode::beside;
        more.subtitleLanguages = QStringLiteral("fr");
        more.embedMetadata = false;
        // The toggle has no option of its own: a limit above zero has to switch it on and put 64
        // in the field.
        more.speedLimitKilobytes = 64;
        more.fileNamePattern = FileNamePattern::playlistIndexAndTitle;
        more.rangeEnd = QStringLiteral("00:01:00");
        test::setOption(options, &DownloadOptions::more, more);
        QCOMPARE(child<QComboBox>(&section, "subtitleModePicker")->currentText(),
                 QStringLiteral("Saved beside the file"));
        QCOMPARE(child<QLineEdit>(&section, "subtitleLanguagesField")->text(), QStringLiteral("fr"));
        QVERIFY(!child<SwitchToggle>(&section, "embedMetadataToggle")->isChecked());
        QVERIFY(child<SwitchToggle>(&section, "limitSpeedToggle")->isChecked());
        QCOMPARE(child<QSpinBox>(&section, "speedLimitField")->value(), 64);
        QCOMPARE(child<QComboBox>(&section, "fileNamePicker")->currentText(),
                 QStringLiteral("Playlist index and title"));
        QCOMPARE(child<QLineEdit>(&section, "rangeEndField")->text(), QStringLiteral("00:01:00"));
        // Showing is no change of its own.
        QCOMPARE(options.options().more, more);
    }
};

VEXLO_TEST_MAIN(TestMoreOptionsSection)
#include "tst_more_options_section.moc"
