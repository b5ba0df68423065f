#include <gtest/gtest.h>

#include "devservice/PostgresConnection.h"

namespace devservice::test {
namespace {

TEST(PostgresConnection, BindsAreNumberedOutsideQuotedText) {
    const struct {
        const char* sqlite;
        const char* postgres;
    } cases[] = {
        {"SELECT a FROM t WHERE b = ? AND c = ?", "SELECT a FROM t WHERE b = $1 AND c = $2"},
        {"x >= ?1 AND x < ?2 LIMIT ?12", "x >= $1 AND x < $2 LIMIT $12"},
        // A question mark in a literal is text, also after an escaped quote.
        {"coalesce(p, '?') || ': ' || ? || 'it''s ?'",
         "coalesce(p, '?') || ': ' || $1 || 'it''s ?'"},
        {"?2 = ? OR ?", "$2 = $3 OR $4"},
    };
    for (const auto& c : cases) EXPECT_EQ(PostgresConnection::Numbered(c.sqlite), c.postgres);
}

}  // namespace
}  // namespace devservice::test
