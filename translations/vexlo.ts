<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en">
<context>
    <name>AppMenu</name>
    <message>
        <source>Menu bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offer links from the clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run each queue entry in its own yt-dlp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Main Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Bulk Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media &amp;Cutter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;omponents...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About Vexlo</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Saves online video and audio, runs a queue of links and cuts local media files.
With one link, Vexlo puts it into the main window&apos;s link field; with several,
or with --queue, into the Bulk Download queue. When Vexlo already runs, the
links go to that window. Nothing is downloaded until you press Download or
Start. A link may also be written as vexlo:&lt;link&gt;, the form a browser
bookmarklet opens. Only http and https links are taken.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows this help and ends.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows the version and ends.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adds the links to the Bulk Download queue.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Links to open, http, https or vexlo:.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[links...]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Try &quot;vexlo --help&quot;.
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WindowTitles</name>
    <message>
        <source>Bulk Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media Cutter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Components</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::AboutView</name>
    <message>
        <source>Version %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Build %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Features</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download YouTube videos in MP4 format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extract audio in MP3 and M4A formats</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bulk download multiple videos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cut and trim media files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Customizable quality settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose output directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Visit Website</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Support</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Components</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::ComponentsView</name>
    <message>
        <source>Stable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nightly</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Never</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Components</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Component</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last checked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last proved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download component channel:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download component channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nightly builds get YouTube fixes days or weeks before a stable release.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check Now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Roll Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not installed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Roll Back to %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>vexlo::LinkHandoff</name>
    <message numerus="yes">
        <source>Refused %n more handed-over links.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
</TS>
