/*
 * Describes the command line once to a Qt parser, used both to parse and to print help, then maps
 * the parsed options and positional arguments onto a CommandLine. Help wins over version, and both
 * win over every other check. Each usage fault becomes WrongUse with its message.
 */
#include "commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

const QCommandLineOption kHelp(
    {QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示本帮助并退出。"));
const QCommandLineOption kVersion(
    {QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("显示版本并退出。"));
const QCommandLineOption kConvert(QStringLiteral("convert"),
    QStringLiteral("把 FILE 中的收藏转换为 OUTPUT，不打开窗口：OUTPUT 以 .tsv 结尾时写成文本源，"
                   "以 .sqlite 或 .db 结尾时写成程序的 SQLite 数据库。"));

void describe(QCommandLineParser &parser)
{
    QCoreApplication::setApplicationName(QStringLiteral("fangxia"));
    parser.setApplicationDescription(QStringLiteral(
        "蘅芜方匣：药酒方查询。\n"
        "\n"
        "  fangxia                        打开程序自带的收藏\n"
        "  fangxia FILE                   打开 FILE 中的收藏\n"
        "  fangxia --convert FILE OUTPUT  转换 FILE 中的收藏\n"
        "\n"
        "FILE 可以是 Jet 4 数据库（Access 2000、2002-2003）、内含这种数据库的 Windows 程序文件、\n"
        "程序的 SQLite 数据库或文本源，按内容识别。FILE 只读不写。\n"
        "退出状态：0 成功，1 文件被拒绝，2 用法错误。"));
    parser.addOption(kHelp);
    parser.addOption(kVersion);
    parser.addOption(kConvert);
    // Both positionals are declared optional, so the parser takes any number of them, and the
    // counts are checked in parseCommandLine.
    parser.addPositionalArgument(
        QStringLiteral("FILE"), QStringLiteral("收藏文件。"), QStringLiteral("[FILE]"));
    parser.addPositionalArgument(QStringLiteral("OUTPUT"),
        QStringLiteral("转换结果（仅用于 --convert）。"), QStringLiteral("[OUTPUT]"));
}

CommandLine wrongUse(const QString &error)
{
    CommandLine line;
    line.action = CommandLine::Action::WrongUse;
    line.error = error;
    return line;
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    describe(parser);
    // Unknown options fail here, before help is looked at, so "fangxia -x -h" is a wrong use, not
    // help.
    if (!parser.parse(arguments))
        return wrongUse(parser.errorText());

    CommandLine line;
    if (parser.isSet(kHelp)) {
        line.action = CommandLine::Action::Help;
        return line;
    }
    if (parser.isSet(kVersion)) {
        line.action = CommandLine::Action::Version;
        return line;
    }
    const QStringList files = parser.positionalArguments();
    // An empty argument such as fangxia "" would otherwise look like no file and open the embedded
    // collection.
    if (files.contains(QString()))
        return wrongUse(QStringLiteral("文件名不能为空。"));
    if (parser.isSet(kConvert)) {
        if (files.size() != 2)
            return wrongUse(QStringLiteral("--convert 需要 FILE 和 OUTPUT 两个参数。"));
        line.file = files[0];
        line.output = files[1];
        line.action = CommandLine::Action::Convert;
        // The ending alone picks the form, ignoring case: out.TSV is source, data.Db is a
        // database, and any other name is refused before anything is read.
        if (line.output.endsWith(QStringLiteral(".tsv"), Qt::CaseInsensitive))
            line.form = CommandLine::Form::Source;
        else if (line.output.endsWith(QStringLiteral(".sqlite"), Qt::CaseInsensitive)
            || line.output.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
            line.form = CommandLine::Form::Database;
        else
            return wrongUse(
                QStringLiteral("OUTPUT 须以 .tsv、.sqlite 或 .db 结尾：%1").arg(line.output));
        return line;
    }
    // Without --convert a second positional is refused, not taken as OUTPUT.
    if (files.size() > 1)
        return wrongUse(QStringLiteral("只能打开一个文件。"));
    if (!files.isEmpty())
        line.file = files[0];
    return line;
}

QString helpText()
{
    QCommandLineParser parser;
    describe(parser);
    // Without an application object Qt cannot know the program's name.
    return parser.helpText().replace(
        QStringLiteral("<executable_name>"), QStringLiteral("fangxia"));
}
