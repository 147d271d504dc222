/*
 * Finds the resource of type MDB and name _ in a Windows PE program file and returns its bytes.
 * ResourceTree reads the DOS and PE headers and the section table when it is built. find then
 * walks the three levels of the resource tree (type, name, language), turning each image address
 * into a file offset through the section that holds it. Bytes checks each range against the file
 * before it is read. damaged and notFound both throw CollectionError, telling a broken file apart
 * from one that only lacks the resource.
 */
#include "peresource.h"

#include "collectionerror.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace {

constexpr quint32 kResourceDirectory = 2;
constexpr quint32 kChinesePrc = 2052;
// In a directory entry's name, this bit marks a string name. In its target, it marks a
// subdirectory rather than a data entry.
constexpr quint32 kHighBit = 0x80000000u;

[[noreturn]] void damaged(const QString &detail)
{
    throw CollectionError(QStringLiteral("程序文件已损坏，读不出其中的资源（%1）").arg(detail));
}

QString hex(quint64 value)
{
    return QStringLiteral("0x") + QString::number(value, 16);
}

struct Section
{
    quint64 virtualAddress = 0;
    quint64 virtualSize = 0;
    quint64 rawOffset = 0;
    quint64 rawSize = 0;
};

// The file's bytes, read only after the range has been checked against the file.
class Bytes
{
public:
    explicit Bytes(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }

    quint64 size() const { return quint64(m_bytes.size()); }

    // Compares with a subtraction so that offset + length cannot wrap around: offset 10 with a
    // length of 2^64−1 fails.
    bool holds(quint64 offset, quint64 length) const
    {
        return offset <= size() && length <= size() - offset;
    }

    void require(quint64 offset, quint64 length, const char *what) const
    {
        if (!holds(offset, length))
            damaged(QStringLiteral("%1位于偏移 %2，长 %3 字节，超出文件末尾（文件共 %4 字节）")
                        .arg(QString::fromUtf8(what), hex(offset))
                        .arg(length)
                        .arg(size()));
    }

    // Little-endian. No bounds check is made here, so callers must call require for the range
    // first.
    quint32 u16(quint64 offset) const
    {
        const auto *p = reinterpret_cast<const uchar *>(m_bytes.constData()) + offset;
        return quint32(p[0]) | quint32(p[1]) << 8;
    }

    // Bytes 50 45 00 00 give 0x00004550.
    quint32 u32(quint64 offset) const { return u16(offset) | u16(offset + 2) << 16; }

    QByteArray mid(quint64 offset, quint64 length) const
    {
        return m_bytes.mid(qsizetype(offset), qsizetype(length));
    }

private:
    // Only a reference is kept: the QByteArray given to ResourceTree must outlive it, as it does
    // in collectionResource.
    const QByteArray &m_bytes;
};

// The resource tree: offsets inside it count from its root, addresses are relative to the image
// and reach the file only through the section that holds them.
class ResourceTree
{
public:
    explicit ResourceTree(const QByteArray &program)
        : m_file(program)
    {
        readHeaders();
    }

    QByteArray find() const
    {
        // The root directory lies at offset 0 from m_root, and its entries are the resource types.
        const quint32 types = 0;
        const quint32 names = subdirectory(entryNamed(types, u"MDB"), "类型 MDB");
        const quint32 languages = subdirectory(entryNamed(names, u"_"), "名称 _");
        // leaf gives the data entry's offset from the root. The entry holds the data's image
        // address and size, and that address counts from the image, not from the root.
        const quint32 dataEntry = leaf(languageEntry(languages));
        const quint64 entry = fileOffset(m_root + dataEntry, 16, "资源的数据项");
        const quint64 dataRva = m_file.u32(entry);
        const quint64 dataSize = m_file.u32(entry + 4);
        return m_file.mid(fileOffset(dataRva, dataSize, "资源的数据"), dataSize);
    }

private:
    void readHeaders()
    {
        m_file.require(0, 0x40, "DOS 头");
        // The PE header's file offset is stored at 0x3c of the DOS header.
        const quint64 pe = m_file.u32(0x3c);
        m_file.require(pe, 24, "PE 头");
        if (m_file.u32(pe) != 0x00004550u)
            damaged(QStringLiteral("偏移 %1 处没有 PE 签名").arg(hex(pe)));
        // The COFF header gives the section count at +6 and the optional header's size at +20. The
        // optional header follows the 4-byte signature and the 20-byte COFF header.
        const quint32 sectionCount = m_file.u16(pe + 6);
        const quint64 optionalSize = m_file.u16(pe + 20);
        const quint64 optional = pe + 24;
        m_file.require(optional, optionalSize, "可选头");
        if (optionalSize < 2)
            damaged(QStringLiteral("可选头只有 %1 字节").arg(optionalSize));
        const quint32 magic = m_file.u16(optional);
        quint64 countAt = 0;
        // The count of data directories lies at 92 in PE32 and at 108 in PE32+. The directories
        // follow the count, 8 bytes each.
        if (magic == 0x10b)
            countAt = 92; // PE32
        else if (magic == 0x20b)
            countAt = 108; // PE32+
        else
            damaged(QStringLiteral("可选头的标识 %1 既非 PE32 也非 PE32+").arg(hex(magic)));
        // Directory index 2 gives, for PE32, 92 + 4 + 16 = 112: its address is at 112 and its size
        // at 116 of the optional header.
        const quint64 directoryAt = countAt + 4 + 8 * kResourceDirectory;
        // Fewer than three directories, or an optional header too short for the entry, means no
        // resources rather than a damaged file.
        if (optionalSize < directoryAt + 8 || m_file.u32(optional + countAt) <= kResourceDirectory)
            notFound(QStringLiteral("没有资源目录"));
        m_root = m_file.u32(optional + directoryAt);
        if (m_root == 0 || m_file.u32(optional + directoryAt + 4) == 0)
            notFound(QStringLiteral("没有资源目录"));

        const quint64 table = optional + optionalSize;
        // Each section header is 40 bytes: virtual size at +8, virtual address at +12, raw size at
        // +16, raw offset at +20.
        m_file.require(table, quint64(sectionCount) * 40, "节表");
        for (quint32 i = 0; i < sectionCount; ++i) {
            const quint64 at = table + quint64(i) * 40;
            m_sections.append({m_file.u32(at + 12), m_file.u32(at + 8), m_file.u32(at + 20),
                m_file.u32(at + 16)});
        }
    }

    [[noreturn]] static void notFound(const QString &detail)
    {
        throw CollectionError(
            QStringLiteral("程序文件中没有收藏的数据库（找不到类型 MDB、名称 _ 的资源：%1）")
                .arg(detail));
    }

    // The file offset of the image range [rva, rva + length), which must lie whole in the file
    // data of one section.
    quint64 fileOffset(quint64 rva, quint64 length, const char *what) const
    {
        for (const Section &s : m_sections) {
            // A zero virtual size falls back to the raw size as the section's extent.
            const quint64 extent = s.virtualSize ? s.virtualSize : s.rawSize;
            if (rva < s.virtualAddress || rva - s.virtualAddress >= extent)
                continue;
            const quint64 inSection = rva - s.virtualAddress;
            // An address can lie in the section's range but past its raw data. With a virtual size
            // of 0x2000 and a raw size of 0x1000, an address 0x1800 into the section is refused,
            // as its bytes are not in the file.
            if (inSection > s.rawSize || length > s.rawSize - inSection)
                damaged(QStringLiteral("%1（地址 %2，长 %3 字节）超出其所在节在文件中的数据")
                            .arg(QString::fromUtf8(what), hex(rva))
                            .arg(length));
            m_file.require(s.rawOffset + inSection, length, what);
            return s.rawOffset + inSection;
        }
        // Reached only when no section's range holds rva.
        damaged(QStringLiteral("%1的地址 %2 不在任何节中").arg(QString::fromUtf8(what), hex(rva)));
    }

    struct Entry
    {
        quint32 name = 0;
        quint32 target = 0;
    };

    QList<Entry> entries(quint32 directory) const
    {
        const quint64 at = fileOffset(m_root + directory, 16, "资源目录");
        // The counts of named and of numbered entries lie at +12 and +14. The entries follow the
        // 16-byte directory header, 8 bytes each.
        const quint32 count = m_file.u16(at + 12) + m_file.u16(at + 14);
        const quint64 first = fileOffset(m_root + directory + 16, quint64(count) * 8, "资源目录项");
        QList<Entry> list;
        list.reserve(count);
        for (quint32 i = 0; i < count; ++i)
            list.append({m_file.u32(first + 8 * i), m_file.u32(first + 8 * i + 4)});
        return list;
    }

    std::optional<QString> stringName(const Entry &entry) const
    {
        // Entries with a number instead of a name have no string name, so entryNamed passes over
        // them.
        if (!(entry.name & kHighBit))
            return std::nullopt;
        const quint64 rva = m_root + (entry.name & ~kHighBit);
        const quint64 at = fileOffset(rva, 2, "资源名");
        // A resource name is a 16-bit count of UTF-16 units followed by the units, so it takes
        // twice that many bytes.
        const quint64 length = m_file.u16(at);
        const QByteArray utf16 = m_file.mid(fileOffset(rva + 2, 2 * length, "资源名"), 2 * length);
        return QString::fromUtf16(
            reinterpret_cast<const char16_t *>(utf16.constData()), qsizetype(length));
    }

    std::optional<Entry> entryNamed(quint32 directory, QStringView name) const
    {
        // Windows keeps resource names in upper case and upper-cases the name it looks for.
        const QString wanted = name.toString().toUpper();
        for (const Entry &entry : entries(directory)) {
            const std::optional<QString> entryName = stringName(entry);
            if (entryName && entryName->toUpper() == wanted)
                return entry;
        }
        return std::nullopt;
    }

    static quint32 subdirectory(const std::optional<Entry> &entry, const char *what)
    {
        if (!entry)
            notFound(QStringLiteral("没有%1").arg(QString::fromUtf8(what)));
        if (!(entry->target & kHighBit))
            damaged(QStringLiteral("%1处应是目录，却是数据项").arg(QString::fromUtf8(what)));
        return entry->target & ~kHighBit;
    }

    Entry languageEntry(quint32 directory) const
    {
        const QList<Entry> languages = entries(directory);
        for (const Entry &entry : languages) {
            // Language 2052 is taken when present. Otherwise only a directory with a single
            // language is accepted, so one holding 1033 and 1028 fails.
            if (entry.name == kChinesePrc)
                return entry;
        }
        if (languages.size() != 1)
            notFound(QStringLiteral("没有语言 2052，而语言共有 %1 种").arg(languages.size()));
        return languages.first();
    }

    static quint32 leaf(const Entry &entry)
    {
        // At the language level, a target with the high bit set would be yet another directory.
        if (entry.target & kHighBit)
            damaged(QStringLiteral("语言一级应是数据项，却是目录"));
        return entry.target;
    }

    Bytes m_file;
    quint64 m_root = 0;
    QList<Section> m_sections;
};

} // namespace

bool isProgramFile(const QByteArray &bytes)
{
    return bytes.startsWith("MZ");
}

QByteArray collectionResource(const QByteArray &program)
{
    return ResourceTree(program).find();
}
