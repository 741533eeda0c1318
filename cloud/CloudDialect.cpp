/*
 * Translates statement text written in T-SQL into SQLite. rewriteSql first expands calls of the
 * data-page table functions into a paged subquery over QXU_SyncTabelle. It then drops dbo.
 * prefixes, swaps the current-time functions, isnull and len for SQLite's, and lastly turns a
 * leading TOP into a trailing LIMIT. Every search runs on a copy made by masked(), where literals,
 * quoted identifiers and comments are blanked at the same positions, so a match's offsets point
 * straight into the real text.
 */
#include "CloudDialect.h"

#include "tables/SyncTabelle.h"

#include <QRegularExpression>
#include <QStringList>

namespace cloud {

namespace {

// The same text with the inside of string literals, quoted identifiers and
// comments blanked out, so searches never match there; positions stay equal.
QString masked(const QString &sql)
{
    // m is written only inside quotes and comments, so it keeps sql's length and every offset
    // found in m is valid in sql.
    QString m = sql;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // Single quotes open literals and double quotes open identifiers; the quote characters
        // themselves stay unmasked, only their contents are blanked.
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote such as the one in 'it''s' is an escaped quote, so both are
                    // blanked and the literal goes on.
                    if (j + 1 < n && sql[j + 1] == c) { // doubled quote
                        m[j] = m[j + 1] = QChar(0x1);
                        j += 2;
                        continue;
                    }
                    break;
                }
                m[j] = QChar(0x1);
                ++j;
            }
            // Skips the closing quote; for an unterminated literal j equals n, so i becomes n + 1,
            // the loop ends and everything after the opening quote stays masked.
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // A line comment is blanked up to, not including, its newline.
            while (i < n && sql[i] != u'\n')
                m[i++] = QChar(0x1);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            // An unterminated block comment is blanked to the end of the text.
            while (i < n && !(sql[i] == u'*' && i + 1 < n && sql[i + 1] == u'/'))
                m[i++] = QChar(0x1);
            if (i < n) {
                // i + 1 < n holds here, because the loop stopped on a '*' followed by '/'.
                m[i] = m[i + 1] = QChar(0x1);
                i += 2;
            }
        } else {
            ++i;
        }
    }
    return m;
}

// Replaces every match of re in the unmasked parts of sql.
QString replaceOutsideLiterals(const QString &sql, const QRegularExpression &re, const QString &with)
{
    // Matches are found in the masked copy, but the text between them is copied from sql, so in
    // SELECT 'dbo.x' FROM dbo.T only the second dbo. goes.
    const QString m = masked(sql);
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(m);
    while (it.hasNext()) {
        const auto match = it.next();
        out += QStringView(sql).mid(last, match.capturedStart() - last);
        out += with;
        last = match.capturedEnd();
    }
    out += QStringView(sql).mid(last);
    return out;
}

// Splits the argument text of a call at its top-level commas.
QStringList splitArgs(const QString &args, const QString &maskedArgs)
{
    // Only commas at depth 0 of the masked text split, and the pieces are cut from args at the
    // same offsets: "10, f(a,b), 3" gives "10", "f(a,b)" and "3". Empty args give one empty part.
    QStringList parts;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < maskedArgs.size(); ++i) {
        const QChar c = maskedArgs[i];
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (c == u',' && depth == 0) {
            parts << args.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    parts << args.mid(start).trimmed();
    return parts;
}

// Rewrites one call per pass and masks the text again, since each replacement shifts every later
// offset; it returns once no call is left.
QString rewriteTableFunctions(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral(R"((?:\[?\bdbo\]?\s*\.\s*)?\[?\bSF_TARN_GibDatenSynctabelle(OhneGeloeschte)?\]?\s*\()"),
        QRegularExpression::CaseInsensitiveOption);
    QString s = sql;
    for (;;) {
        const QString m = masked(s);
        const auto match = re.match(m);
        if (!match.hasMatch())
            return s;
        // Group 1 is the OhneGeloeschte suffix; with it the subquery also leaves out rows whose
        // FlagGeloescht is set.
        const bool ohneGeloeschte = match.capturedLength(1) > 0;
        // Find the closing parenthesis of the call.
        qsizetype i = match.capturedEnd();
        int depth = 1;
        const qsizetype argStart = i;
        while (i < m.size() && depth > 0) {
            if (m[i] == u'(')
                ++depth;
            else if (m[i] == u')')
                --depth;
            ++i;
        }
        if (depth != 0)
            return s; // unbalanced: leave it for SQLite to report
        // argEnd is the offset of the closing parenthesis, and i is one past it.
        const qsizetype argEnd = i - 1;
        const QStringList args = splitArgs(s.mid(argStart, argEnd - argStart), m.mid(argStart, argEnd - argStart));
        // With any other count this call and every later one stay as they are. Example:
        // dbo.SF_TARN_GibDatenSynctabelle(500, 7, 1234) becomes a SELECT over QXU_SyncTabelle
        // WHERE MandantID = (7) AND MUTZahl > (1234) ORDER BY MUTZahl LIMIT (500).
        if (args.size() != 3)
            return s;
        const QString sub = QStringLiteral("(SELECT %1 FROM QXU_SyncTabelle WHERE MandantID = (%2) AND MUTZahl > (%3)%4"
                                           " ORDER BY MUTZahl LIMIT (%5))")
                                .arg(dataPageColumns(), args[1], args[2],
                                     ohneGeloeschte ? QStringLiteral(" AND ifnull(FlagGeloescht, 0) = 0") : QString(),
                                     args[0]);
        // Replaces everything from the start of the match, including any dbo. prefix and brackets,
        // through the closing parenthesis.
        s = s.left(match.capturedStart()) + sub + s.mid(i);
    }
}

QString rewriteTop(const QString &sql)
{
    // Matches TOP only directly after the statement's leading SELECT or SELECT DISTINCT; group 2
    // is a parenthesized count, group 3 a bare number or a :name parameter.
    static const QRegularExpression re(
        QStringLiteral(R"(^(\s*select\s+(?:distinct\s+)?)top\s*(?:\(\s*([^)\s]+)\s*\)|([0-9]+|:\w+))\s*)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString m = masked(sql);
    const auto match = re.match(m);
    if (!match.hasMatch())
        return sql;
    const QString n = match.captured(2).isEmpty() ? sql.mid(match.capturedStart(3), match.capturedLength(3))
                                                  : sql.mid(match.capturedStart(2), match.capturedLength(2));
    // Example: "SELECT TOP 5 * FROM T;" leaves rest "* FROM T;", the loop moves ";" into tail, and
    // the result is "SELECT * FROM T LIMIT 5;".
    QString rest = sql.mid(match.capturedEnd());
    QString tail;
    // Keep a closing semicolon after the LIMIT.
    while (!rest.isEmpty() && (rest.back().isSpace() || rest.back() == u';')) {
        tail.prepend(rest.back());
        rest.chop(1);
    }
    return sql.left(match.capturedEnd(1)) + rest + QStringLiteral(" LIMIT ") + n + tail;
}

} // namespace

QString dataPageColumns()
{
    // The columns of QXU_SyncTabelleSpalten() with MUTZahl added last, joined by ", ", as the
    // select list of the paged subquery.
    return (QXU_SyncTabelleSpalten() + QStringList{QStringLiteral("MUTZahl")}).join(QStringLiteral(", "));
}

QString rewriteSql(const QString &sql)
{
    // Each step works on the previous step's output, so the TOP rewrite sees the final text.
    QString s = rewriteTableFunctions(sql);

    static const QRegularExpression dbo(QStringLiteral(R"(\[?\bdbo\]?\s*\.\s*)"),
                                        QRegularExpression::CaseInsensitiveOption);
    s = replaceOutsideLiterals(s, dbo, QString());

    static const QRegularExpression now(QStringLiteral(R"(\b(?:getdate|sysdatetime|current_timestamp)\s*\(\s*\))"),
                                        QRegularExpression::CaseInsensitiveOption);
    // The local-time functions format the current local time with fractional seconds; the UTC ones
    // below use the same format without 'localtime'.
    s = replaceOutsideLiterals(s, now, QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')"));
    static const QRegularExpression utcNow(QStringLiteral(R"(\b(?:getutcdate|sysutcdatetime)\s*\(\s*\))"),
                                           QRegularExpression::CaseInsensitiveOption);
    s = replaceOutsideLiterals(s, utcNow, QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', 'now')"));

    static const QRegularExpression isnull(QStringLiteral(R"(\bisnull\s*\()"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The pattern includes the "(", so only calls are renamed; \b keeps a name that merely ends in
    // isnull from matching.
    s = replaceOutsideLiterals(s, isnull, QStringLiteral("ifnull("));
    static const QRegularExpression len(QStringLiteral(R"(\blen\s*\()"), QRegularExpression::CaseInsensitiveOption);
    s = replaceOutsideLiterals(s, len, QStringLiteral("length("));

    return rewriteTop(s);
}

} // namespace cloud
