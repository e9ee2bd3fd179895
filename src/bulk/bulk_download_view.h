#pragma once

#include <QWidget>

class QComboBox;
class QItemSelection;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;

class QSpinBox;

namespace vexlo {

class ActionButton;
class BulkDownloadViewModel;
class MoreOptionsSection;
class OptionsPanel;
class FoldingSection;
class FormScrollArea;
struct DroppedContent;
class SegmentControl;
class NoticeBar;
class SwitchToggle;

// The Bulk Download window's content: shows its model and forwards the
// user's input to it. It keeps no state of its own.
class BulkDownloadView : public QWidget
{
    Q_OBJECT
public:
    explicit BulkDownloadView(QWidget *parent = nullptr);
    ~BulkDownloadView() override;

    BulkDownloadViewModel *viewModel() const { return m_viewModel; }

    static constexpr int minimumContentWidth = 800;
    static constexpr int minimumContentHeight = 600;
    // Between the rows: tighter than the platform's, so that the queue keeps
    // its height on a small screen.
    static constexpr int compactRowSpacing = 10;
    static constexpr int queueMinimumHeight = 200;

    // The widgets, for tests and screenshots.
    QPlainTextEdit *linksBox() const { return m_linksBox; }
    QTableView *queueTable() const { return m_table; }
    QLabel *queueHeading() const { return m_queueHeading; }
    NoticeBar *saveProblemLine() const { return m_saveProblem; }
    QComboBox *videoQualityPicker() const { return m_videoQuality; }
    QComboBox *audioQualityPicker() const { return m_audioQuality; }
    SegmentControl *formatPicker() const { return m_formatPicker; }
    ActionButton *button(const QString &text) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *titleRow();
    QWidget *linkRow();
    QWidget *choicesRow();
    QWidget *connectionRow();
    QWidget *queueButtonsRow();
    QWidget *selectionButtonsRow();
    QWidget *queueRow();
    void bindFields();
    void bindNotice();
    void bindSelection();
    void showEnablement();
    void showQueueCount();
    void showSaveProblem();
    void showSelection();
    void showSelectedDetails();
    void fitSelectedDetails();
    void selectionChangedInTable();
    void notifyRunEnded(int completed, int failed);
    void showTaskbarProgress();
    void takeDrops();
    static QStringList linksFiles(const DroppedContent &content);

    BulkDownloadViewModel *m_viewModel;
    QPlainTextEdit *m_linksBox = nullptr;
    SegmentControl *m_formatPicker = nullptr;
    QComboBox *m_videoQuality = nullptr;
    QComboBox *m_audioQuality = nullptr;
    QLineEdit *m_outputField = nullptr;
    QSpinBox *m_parallelEntries = nullptr;
    ActionButton *m_openBrowserCookiesButton = nullptr;
    QWidget *m_pauseRow = nullptr;
    QLabel *m_pauseLine = nullptr;
    OptionsPanel *m_options = nullptr;
    MoreOptionsSection *m_moreOptions = nullptr;
    FoldingSection *m_connection = nullptr;
    FormScrollArea *m_form = nullptr;
    QLabel *m_selectedDetails = nullptr;
    NoticeBar *m_notice = nullptr;
    QLabel *m_queueHeading = nullptr;
    NoticeBar *m_saveProblem = nullptr;
    QTableView *m_table = nullptr;
    QList<ActionButton *> m_buttons;
    // Their text turns to Resume while there is something paused to go on with.
    ActionButton *m_pauseAll = nullptr;
    ActionButton *m_pauseSelected = nullptr;
    bool m_showingSelection = false;
    // True while the links text passes between the box and the model.
    bool m_passingText = false;
};

} // namespace vexlo
