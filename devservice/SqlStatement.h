#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace devservice {

// One prepared statement of the dashboard's store with positional binds (?1, ?2 ...). Binding
// or stepping a statement that failed to prepare reports failure instead of touching the store.
class SqlStatement {
  public:
    enum class Step { Row, Done, Constraint, Error };

    virtual ~SqlStatement() = default;

    virtual bool Ok() const = 0;
    virtual bool Bind(int index, const std::string& text) = 0;
    virtual bool Bind(int index, const std::optional<std::string>& text) = 0;
    virtual bool Bind(int index, std::int64_t value) = 0;
    // Row while rows remain, then Done; Constraint when a unique key refused the row.
    virtual Step Next() = 0;
    // Ready to run again with fresh binds.
    virtual void Reset() = 0;

    virtual std::string Text(int column) const = 0;
    virtual std::optional<std::string> OptionalText(int column) const = 0;
    virtual std::int64_t Int(int column) const = 0;
    virtual bool IsNull(int column) const = 0;
};

}  // namespace devservice
