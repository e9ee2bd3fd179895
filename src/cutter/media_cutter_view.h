#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace vexlo {

class ActionButton;
class LogBox;
class MediaCutterViewModel;
struct DroppedContent;

// The Media Cutter window's content: one column to pick a file, read its
// length and kind, set the clip's times and output, cut, and follow the
// progress and log. Owns its model for its whole life.
class MediaCutterView : public QWidget
{
    Q_OBJECT
public:
    explicit MediaCutterView(QWidget *parent = nullptr);
    ~MediaCutterView() override;

    MediaCutterViewModel *viewModel() const { return m_viewModel; }

    static constexpr int minimumContentWidth = 600;
    static constexpr int minimumContentHeight = 700;
    static constexpr int logMinimumHeight = 64;

    // The format choices, label and stored value.
    static QList<QPair<QString, QString>> formatChoices();

private:
    void buildSections();
    void takeFileDrops();
    void reportToDesktop();
    static QStringList mediaFiles(const DroppedContent &content);
    QWidget *buildFileDetails();
    void bindModel();
    void updateFileDetails();
    void updateMediaInfo();
    void updateCutState();
    void syncLog();

    MediaCutterViewModel *m_viewModel;

    QLineEdit *m_fileField = nullptr;
    ActionButton *m_browseFileButton = nullptr;
    QWidget *m_fileDetails = nullptr;
    QLabel *m_durationLabel = nullptr;
    QLabel *m_formatLabel = nullptr;
    QLineEdit *m_startField = nullptr;
    QLineEdit *m_endField = nullptr;
    QLineEdit *m_nameField = nullptr;
    QComboBox *m_formatPicker = nullptr;
    QLineEdit *m_folderField = nullptr;
    ActionButton *m_browseFolderButton = nullptr;
    ActionButton *m_cutButton = nullptr;
    QWidget *m_progressSection = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_percentLabel = nullptr;
    LogBox *m_logBox = nullptr;
};

} // namespace vexlo
