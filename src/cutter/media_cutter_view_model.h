#pragma once

#include "cutter/media_info.h"
#include "platform/user_prompts.h"
#include "storage/file_manager_helper.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace vexlo {

class AppUpdater;

// The Media Cutter window's model: the chosen file and its details, the clip's
// times and output, the log and progress, and one cut from the component
// check to its final line. Lives on the main thread; a cut that is running
// when the model goes ends its ffmpeg with it.
class MediaCutterViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString selectedFilePath READ selectedFilePath NOTIFY selectedFilePathChanged)
    Q_PROPERTY(QString startTime READ startTime WRITE setStartTime NOTIFY startTimeChanged)
    Q_PROPERTY(QString endTime READ endTime WRITE setEndTime NOTIFY endTimeChanged)
    Q_PROPERTY(QString outputFileName READ outputFileName WRITE setOutputFileName NOTIFY
                   outputFileNameChanged)
    Q_PROPERTY(QString outputFormat READ outputFormat WRITE setOutputFormat NOTIFY
                   outputFormatChanged)
    Q_PROPERTY(QString outputPath READ outputPath WRITE setOutputPath NOTIFY outputPathChanged)
    Q_PROPERTY(QStringList logMessages READ logMessages NOTIFY logMessagesChanged)
    Q_PROPERTY(bool isCutting READ isCutting NOTIFY isCuttingChanged)
    Q_PROPERTY(double cuttingProgress READ cuttingProgress NOTIFY cuttingProgressChanged)
    Q_PROPERTY(bool canCut READ canCut NOTIFY canCutChanged)
    Q_PROPERTY(QStringList availableFormats READ availableFormats NOTIFY availableFormatsChanged)

public:
    explicit MediaCutterViewModel(QObject *parent = nullptr);
    ~MediaCutterViewModel() override;

    QString selectedFilePath() const { return m_selectedFilePath; }
    QString startTime() const { return m_startTime; }
    QString endTime() const { return m_endTime; }
    QString outputFileName() const { return m_outputFileName; }
    QString outputFormat() const { return m_outputFormat; }
    QString outputPath() const { return m_outputPath; }
    QStringList logMessages() const { return m_logMessages; }
    bool isCutting() const { return m_isCutting; }
    double cuttingProgress() const { return m_cuttingProgress; }
    std::optional<double> mediaDuration() const { return m_mediaDuration; }
    std::optional<QString> mediaFormat() const { return m_mediaFormat; }
    int lastLoggedCutProgress() const { return m_lastLoggedCutProgress; }

    // The field is read-only in the window; files arrive through chooseInputFile.
    void setSelectedFilePath(const QString &value);
    void setStartTime(const QString &value);
    void setEndTime(const QString &value);
    void setOutputFileName(const QString &value);
    void setOutputFormat(const QString &value);
    void setOutputPath(const QString &value);

    // Where open panels go; the window installs its own.
    void setUserPrompts(std::shared_ptr<UserPrompts> prompts);

    // All five texts are set and both times read "HH:MM:SS".
    bool canCut() const;

    // The output formats that can hold the chosen file's streams as they
    // are (all four until a file's streams are known).
    QStringList availableFormats() const { return m_availableFormats; }

    // The file the cut writes, from the folder, name and format.
    QString outputFilePath() const;

    // The media files the file panel offers, as suffixes.
    static QStringList mediaFileSuffixes();

    void chooseInputFile();
    // What choosing a file does, for a file given another way (a drop).
    void selectInputFile(const QString &path) { takeInputFile(path); }
    void chooseOutputFolder();
    // Takes a chosen file: its name for the output and its details, read on
    // a worker thread. Callers need not keep the task.
    QCoro::Task<void> loadMediaInfo(QString path);
    // Checks the input and starts the cut's task; returns at once.
    void cutMedia();
    // Closing the window during a cut asks first: false when none runs (the
    // close goes on); else true, and `close` runs once the user agreed. The
    // cut ends with its model and leaves nothing behind.
    bool askToClose(std::function<void()> close);
    void addLog(const QString &message);

    // One run of ffmpeg for the clip, with progress from its "time=" reports.
    QCoro::Task<void> cutMediaWithFFmpeg(QString inputPath, QString outputPath, double startTime,
                                         double endTime);
    // Applies whole lines of ffmpeg's error stream to the progress and log.
    void handleCutOutput(const QString &text, double clipDuration);

    // True from cutMedia until the cut's task has ended.
    bool isCutTaskRunning() const { return m_cutTaskRunning; }

    FileManagerHelper fileManager;

signals:
    void selectedFilePathChanged();
    void startTimeChanged();
    void endTimeChanged();
    void outputFileNameChanged();
    void outputFormatChanged();
    void outputPathChanged();
    void logMessagesChanged();
    void isCuttingChanged();
    void cuttingProgressChanged();
    void mediaDurationChanged();
    void mediaFormatChanged();
    void canCutChanged();
    void availableFormatsChanged();
    // The details of a chosen file have been read (or could not be).
    void mediaInfoLoaded();
    // The cut's task has ended, however it ended.
    void cutTaskEnded();
    // A cut ended: whether it succeeded, and the file it wrote.
    void cutFinished(bool succeeded, const QString &outputFile);

private:
    friend class MediaCutterViewModelAccess;

    QCoro::Task<void> runCut();
    void beginCut();
    // A line that says why the cut cannot start, or empty.
    QString refusal(double start, double end) const;
    void takeInputFile(const QString &path);
    void setIsCutting(bool value);
    void setCuttingProgress(double value);
    void setMediaDuration(std::optional<double> value);
    void setMediaFormat(std::optional<QString> value);
    void endCutTask();

    QString m_selectedFilePath;
    QString m_startTime = QStringLiteral("00:00:00");
    QString m_endTime = QStringLiteral("00:00:00");
    QString m_outputFileName;
    QString m_outputFormat = QStringLiteral("mp4");
    QString m_outputPath;
    QStringList m_logMessages;
    bool m_isCutting = false;
    double m_cuttingProgress = 0;
    std::optional<double> m_mediaDuration;
    std::optional<QString> m_mediaFormat;
    int m_lastLoggedCutProgress = -1;
    MediaInfo m_mediaInfo;
    QStringList m_availableFormats{QStringLiteral("mp4"), QStringLiteral("mp3"), QStringLiteral("m4a"),
                                   QStringLiteral("mov")};

    // Shared with a running pass, which outlives the model.
    std::shared_ptr<AppUpdater> m_appUpdater;
    std::shared_ptr<UserPrompts> m_prompts;
    std::optional<QCoro::Task<void>> m_cuttingTask;
    std::optional<QCoro::Task<void>> m_mediaInfoTask;
    bool m_cutTaskRunning = false;
};

} // namespace vexlo
