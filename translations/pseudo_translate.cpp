// Writes the pseudo-locale: reads a Qt Linguist file as lupdate extracts it from the
// sources and fills in every translation with the English text accented, in brackets and
// padded by about 40 %. Placeholders (%1, %n, %L1), mnemonics (&x), markup and escapes
// stay as they are, so the program behaves as in English and only its looks change.
#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QString>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

QChar Accented(QChar c) {
    static const QHash<QChar, QChar> table = [] {
        const QString plain = QStringLiteral("aceinosuyzACEINOSUYZ");
        const QString marked = QString::fromUtf8("àçéîñöšûýžÀÇÉÎÑÖŠÛÝŽ");
        QHash<QChar, QChar> map;
        for (int i = 0; i < plain.size(); ++i)
            map.insert(plain[i], marked[i]);
        return map;
    }();
    return table.value(c, c);
}

QString Pseudo(const QString& source) {
    QString out;
    for (int i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        if (c == QLatin1Char('%')) {
            // %1, %L1, %n and %% are copied whole.
            int end = i + 1;
            if (end < source.size() && source[end] == QLatin1Char('%')) {
                ++end;
            } else {
                if (end < source.size() && source[end] == QLatin1Char('L'))
                    ++end;
                if (end < source.size() && source[end] == QLatin1Char('n'))
                    ++end;
                else
                    while (end < source.size() && source[end].isDigit())
                        ++end;
            }
            out += source.mid(i, end - i);
            i = end - 1;
        } else if (c == QLatin1Char('&') && i + 1 < source.size()) {
            // The mnemonic's letter stays, so the shortcut key is the English one.
            out += source.mid(i, 2);
            ++i;
        } else if (c == QLatin1Char('<')) {
            const int end = static_cast<int>(source.indexOf(QLatin1Char('>'), i));
            if (end < 0) {
                out += c;
                continue;
            }
            out += source.mid(i, end - i + 1);
            i = end;
        } else {
            out += Accented(c);
        }
    }
    if (source.trimmed().isEmpty())
        return source;
    // Padding of 40 % of the length, at least two characters, inside the brackets.
    const int padding = std::max(2, static_cast<int>(std::lround(source.size() * 0.4)));
    const QString filler = QString::fromUtf8("ûñéàö");
    QString pad;
    for (int i = 0; i < padding; ++i)
        pad += filler[i % filler.size()];
    return QStringLiteral("[") + out + QLatin1Char(' ') + pad + QStringLiteral("]");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: sealgate_pseudo_ts SOURCE.ts PSEUDO.ts\n", stderr);
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QDomDocument document;
    if (!document.setContent(&in)) {
        std::fprintf(stderr, "%s is no Linguist file\n", argv[1]);
        return 1;
    }
    // English plural rules: two forms.
    document.documentElement().setAttribute(QStringLiteral("language"), QStringLiteral("en"));
    const QDomNodeList messages = document.elementsByTagName(QStringLiteral("message"));
    for (int m = 0; m < messages.size(); ++m) {
        QDomElement message = messages.at(m).toElement();
        const QString source = message.firstChildElement(QStringLiteral("source")).text();
        QDomElement old = message.firstChildElement(QStringLiteral("translation"));
        QDomElement translation = document.createElement(QStringLiteral("translation"));
        const QString text = Pseudo(source);
        if (message.attribute(QStringLiteral("numerus")) == QStringLiteral("yes")) {
            for (int form = 0; form < 2; ++form) {
                QDomElement numerus = document.createElement(QStringLiteral("numerusform"));
                numerus.appendChild(document.createTextNode(text));
                translation.appendChild(numerus);
            }
        } else {
            translation.appendChild(document.createTextNode(text));
        }
        if (old.isNull())
            message.appendChild(translation);
        else
            message.replaceChild(translation, old);
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    QTextStream stream(&out);
    document.save(stream, 4);
    return stream.status() == QTextStream::Ok && out.flush() ? 0 : 1;
}
