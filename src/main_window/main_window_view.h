#pragma once

#include "engine/media_details.h"

#include <QList>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStackedWidget;

namespace vexlo {

class ActionButton;
class LogBox;
class LogoImage;
class NoticeBar;
class MainWindowViewModel;
class MediaDetailsView;
class MoreOptionsSection;
class OptionControls;
class OptionsPanel;
class FoldingSection;
class FormScrollArea;
class SegmentControl;
class SwitchToggle;

// The main window's content: one column for a single download, with the
// buttons that open the other windows. Owns its model for its whole life.
class MainWindowView : public QWidget
{
    Q_OBJECT
public:
    explicit MainWindowView(QWidget *parent = nullptr);
    ~MainWindowView() override;

    MainWindowViewModel *viewModel() const { return m_viewModel; }

    // The smallest the window gets; it grows when its rows need more.
    static constexpr int minimumContentWidth = 600;
    static constexpr int minimumContentHeight = 700;
    static constexpr int logMinimumHeight = 150;
    // Between the rows: tighter than the platform's, so that a laptop's
    // screen shows the form, Download, the progress and the log at once.
    static constexpr int compactRowSpacing = 12;

signals:
    // The header buttons ask for the other windows; the application opens them.
    void bulkDownloadRequested();
    void historyRequested();
    void mediaCutterRequested();
    void aboutRequested();
    // A playlist's chosen entries go to the Bulk Download queue.
    void queueEntriesRequested(const QList<vexlo::PlaylistEntry> &entries);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void takeLinkDrops();
    void bindClipboardOffer();
    void readClipboardOnActivation();
    void startComponentCheck();
    void reportToDesktop();
    void buildRows();
    void bindModel();
    void updateEnabledStates();
    void updateQualityColumn();
    void openFormats();
    void updateProgress();
    void syncLog();
    void bindDetails();
    void bindFolding();

    MainWindowViewModel *m_viewModel;
    OptionControls *m_optionControls = nullptr;
    bool m_appeared = false;
    bool m_componentCheckStarted = false;

    LogoImage *m_logo = nullptr;
    ActionButton *m_bulkButton = nullptr;
    ActionButton *m_historyButton = nullptr;
    ActionButton *m_cutterButton = nullptr;
    ActionButton *m_aboutButton = nullptr;
    QLineEdit *m_urlField = nullptr;
    QWidget *m_clipboardOfferRow = nullptr;
    QLabel *m_clipboardOfferLabel = nullptr;
    ActionButton *m_useClipboardButton = nullptr;
    MediaDetailsView *m_detailsView = nullptr;
    NoticeBar *m_retryNotice = nullptr;
    SegmentControl *m_formatPicker = nullptr;
    QWidget *m_videoQualityColumn = nullptr;
    QWidget *m_audioQualityColumn = nullptr;
    ActionButton *m_formatsButton = nullptr;
    ActionButton *m_pickAgainButton = nullptr;
    bool m_openFormatsWhenRead = false;
    QComboBox *m_videoQualityPicker = nullptr;
    QComboBox *m_audioQualityPicker = nullptr;
    QLineEdit *m_outputField = nullptr;
    ActionButton *m_browseOutputButton = nullptr;
    ActionButton *m_openBrowserCookiesButton = nullptr;
    OptionsPanel *m_options = nullptr;
    MoreOptionsSection *m_moreOptions = nullptr;
    FoldingSection *m_connection = nullptr;
    FormScrollArea *m_form = nullptr;
    SwitchToggle *m_playlistToggle = nullptr;
    SwitchToggle *m_skipToggle = nullptr;
    ActionButton *m_downloadButton = nullptr;
    ActionButton *m_stopButton = nullptr;
    ActionButton *m_pauseButton = nullptr;
    QStackedWidget *m_statusSlot = nullptr;
    QWidget *m_progressRow = nullptr;
    NoticeBar *m_savedNotice = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_percentLabel = nullptr;
    LogBox *m_logBox = nullptr;
};

} // namespace vexlo
