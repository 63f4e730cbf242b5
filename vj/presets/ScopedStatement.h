#pragma once

#include <juce_core/juce_core.h>

struct sqlite3;
struct sqlite3_stmt;

namespace vj
{

/** A prepared statement owned for one scope; values are bound as parameters, never written into
    the text. Preparation failure leaves a null statement whose every step fails.

    `step` answers whether a row is available; after the rows, `failed` tells an error from the end
    of the rows, so every caller can check the statement's result.
*/
class ScopedStatement
{
public:
    ScopedStatement(sqlite3* connection, const char* sql);
    ~ScopedStatement();

    ScopedStatement(const ScopedStatement&) = delete;
    ScopedStatement& operator=(const ScopedStatement&) = delete;

    bool isValid() const { return statement != nullptr; }

    // Parameters are numbered from 1. Each returns false when the value could not be bound.
    bool bindInt64(int parameter, juce::int64 value);
    bool bindText(int parameter, const juce::String& text);
    bool bindBlob(int parameter, const juce::MemoryBlock& blob);
    bool bindNull(int parameter);

    /** True when a row is available. */
    bool step();

    /** Steps until the statement is done; true when it completed without error. */
    bool execute();

    /** True when the statement was not prepared or its last step gave an error. */
    bool failed() const;

    int getResultCode() const { return resultCode; }

    int getInt(int column) const;
    juce::int64 getInt64(int column) const;
    bool isNull(int column) const;

    /** The column as text; bytes that are not valid UTF-8 are read one by one as Latin-1. */
    juce::String getText(int column) const;

    /** Replaces the block with the bytes of column 0. */
    void getBlob(juce::MemoryBlock& block) const;

private:
    sqlite3_stmt* statement = nullptr;
    int resultCode;
};

} // namespace vj
