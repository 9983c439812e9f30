#include "app/byte_text.h"

#include <QByteArray>
#include <QStringDecoder>

QString BytesAsText(const std::string& bytes) {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(view);
}

std::string KeptBytes(const QString& text, const std::string& original) {
    if (text == BytesAsText(original))
        return original;
    return TypedBytes(text);
}

std::string TypedBytes(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
