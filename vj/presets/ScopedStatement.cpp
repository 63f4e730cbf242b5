/*
 * Wraps one SQLite statement from preparation to finalization. A caller binds the parameters,
 * steps, and reads columns while `step` reports a row. The result code of the last prepare or step
 * is kept, so `failed` can tell the end of the rows from an error. Binding and stepping answer
 * false on a null statement, while the column getters expect a current row.
 */
#include "vj/presets/ScopedStatement.h"

#include <sqlite3.h>

namespace vj
{

ScopedStatement::ScopedStatement(sqlite3* connection, const char* sql)
{
    resultCode =
        connection == nullptr ? SQLITE_MISUSE : sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr);
    if (resultCode != SQLITE_OK)
    {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
}

ScopedStatement::~ScopedStatement()
{
    sqlite3_finalize(statement);
}

bool ScopedStatement::bindInt64(int parameter, juce::int64 value)
{
    return statement != nullptr && sqlite3_bind_int64(statement, parameter, value) == SQLITE_OK;
}

bool ScopedStatement::bindText(int parameter, const juce::String& text)
{
    const auto utf8 = text.toRawUTF8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the text need not outlive
    // it.
    return statement != nullptr && sqlite3_bind_text(statement, parameter, utf8, (int)std::strlen(utf8),
                                                     SQLITE_TRANSIENT) == SQLITE_OK;
}

bool ScopedStatement::bindBlob(int parameter, const juce::MemoryBlock& blob)
{
    if (statement == nullptr)
        return false;

    // An empty blob is bound as a zero-length blob, not as NULL: the column is NOT NULL.
    return sqlite3_bind_blob64(statement, parameter, blob.getSize() > 0 ? blob.getData() : "",
                               (sqlite3_uint64)blob.getSize(), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool ScopedStatement::bindNull(int parameter)
{
    return statement != nullptr && sqlite3_bind_null(statement, parameter) == SQLITE_OK;
}

bool ScopedStatement::step()
{
    if (statement == nullptr)
        return false;

    resultCode = sqlite3_step(statement);
    return resultCode == SQLITE_ROW;
}

bool ScopedStatement::execute()
{
    while (step())
    {
    }
    return !failed();
}

bool ScopedStatement::failed() const
{
    // A statement prepared but not yet stepped holds SQLITE_OK, which is neither a row nor the
    // end, so the answer has meaning only after a step.
    return statement == nullptr || (resultCode != SQLITE_ROW && resultCode != SQLITE_DONE);
}

int ScopedStatement::getInt(int column) const
{
    return sqlite3_column_int(statement, column);
}

juce::int64 ScopedStatement::getInt64(int column) const
{
    return sqlite3_column_int64(statement, column);
}

bool ScopedStatement::isNull(int column) const
{
    return sqlite3_column_type(statement, column) == SQLITE_NULL;
}

juce::String ScopedStatement::getText(int column) const
{
    // The text is fetched before its size, since fetching may convert the value and change the
    // byte count.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const int numBytes = sqlite3_column_bytes(statement, column);

    if (text == nullptr || numBytes <= 0)
        return {};

    // SQLite ends the text with a zero byte, so the UTF-8 check never reads beyond it.
    if (juce::CharPointer_UTF8::isValidString(text, numBytes))
        return juce::String::fromUTF8(text, numBytes);

    // A Latin-1 byte takes at most two bytes in UTF-8, hence the doubled room; 0xE9 becomes "é".
    // Zero bytes are skipped because they would end the string.
    juce::String latin1;
    latin1.preallocateBytes((size_t)numBytes * 2);
    for (int i = 0; i < numBytes; ++i)
        if (text[i] != 0)
            latin1 += (juce::juce_wchar)(juce::uint8)text[i];
    return latin1;
}

void ScopedStatement::getBlob(juce::MemoryBlock& block) const
{
    const void* data = sqlite3_column_blob(statement, 0);
    const int numBytes = sqlite3_column_bytes(statement, 0);

    // NULL and a zero-length blob both leave the block empty, so no bytes of an earlier row stay
    // in it.
    if (data == nullptr || numBytes <= 0)
        block.reset();
    else
        block.replaceAll(data, (size_t)numBytes);
}

} // namespace vj
