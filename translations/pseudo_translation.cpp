// Makes the pseudo-locale from a template: every text comes back lengthened
// by 40 % and in brackets ("Download" -> "[Download~~~~]"), its placeholders
// untouched, so a window shows at once which texts are not translated and
// where a longer language would be cut.
//   vexlo-pseudo-translation <template.ts> <pseudo.ts>
#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdio>

namespace {

QString pseudo(const QString &text)
{
    if (text.isEmpty())
        return text;
    const qsizetype padding = (text.size() * 2 + 4) / 5;
    return QLatin1Char('[') + text + QString(padding, QLatin1Char('~')) + QLatin1Char(']');
}

// Copies the template, writing a finished translation for every message in
// place of the template's empty one. English has two plural forms.
bool translate(QXmlStreamReader &reader, QXmlStreamWriter &writer)
{
    QString source;
    bool numerus = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("TS")) {
            writer.writeStartElement(QStringLiteral("TS"));
            writer.writeAttribute(QStringLiteral("version"),
                                  reader.attributes().value(QLatin1String("version")).toString());
            writer.writeAttribute(QStringLiteral("language"), QStringLiteral("en_XA"));
            continue;
        }
        if (reader.isStartElement() && reader.name() == QLatin1String("message"))
            numerus = reader.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        if (reader.isStartElement() && reader.name() == QLatin1String("source")) {
            writer.writeCurrentToken(reader);
            source = reader.readElementText();
            writer.writeCharacters(source);
            writer.writeEndElement();
            continue;
        }
        if (reader.isStartElement() && reader.name() == QLatin1String("translation")) {
            reader.skipCurrentElement();
            writer.writeStartElement(QStringLiteral("translation"));
            if (numerus) {
                writer.writeTextElement(QStringLiteral("numerusform"), pseudo(source));
                writer.writeTextElement(QStringLiteral("numerusform"), pseudo(source));
            } else {
                writer.writeCharacters(pseudo(source));
            }
            writer.writeEndElement();
            continue;
        }
        writer.writeCurrentToken(reader);
    }
    if (reader.hasError()) {
        std::fprintf(stderr, "%s\n", qPrintable(reader.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: vexlo-pseudo-translation <template.ts> <pseudo.ts>\n");
        return 2;
    }
    QFile input(arguments.at(1));
    QFile output(arguments.at(2));
    if (!input.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot open %s or %s\n", qPrintable(arguments.at(1)), qPrintable(arguments.at(2)));
        return 1;
    }
    QXmlStreamReader reader(&input);
    QXmlStreamWriter writer(&output);
    writer.setAutoFormatting(true);
    return translate(reader, writer) ? 0 : 1;
}
