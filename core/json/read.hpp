#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/json/value.hpp"
#include "core/json/write.hpp"
#include "core/result.hpp"

// Strict readers of typed values from a parsed Value, with the usual reader wording:
// "invalid type: {found}, expected {what}", "invalid value: {found}, expected {what}",
// "missing field `x`", "duplicate field `x`", "invalid length N, expected {what}".
namespace quindarex::json {

Error invalid_type(const Value& found, std::string_view expected);
Error invalid_value(const Value& found, std::string_view expected);
Error missing_field(std::string_view name);
Error duplicate_field(std::string_view name);
Error invalid_length(std::size_t n, std::string_view expected);

template <class T>
struct Reader;

template <class T>
Result<T> read(const Value& v) {
    return Reader<T>::read(v);
}

template <class U>
struct UnsignedReader {
    static Result<U> read(const Value& v) {
        constexpr auto name = sizeof(U) == 8 ? "u64" : sizeof(U) == 4 ? "u32" : sizeof(U) == 2 ? "u16" : "u8";
        if (v.kind() == Value::Kind::UInt) {
            if (v.as_uint() > std::numeric_limits<U>::max()) return invalid_value(v, name);
            return static_cast<U>(v.as_uint());
        }
        if (v.kind() == Value::Kind::Int) return invalid_value(v, name);
        return invalid_type(v, name);
    }
};

template <>
struct Reader<std::uint64_t> : UnsignedReader<std::uint64_t> {};
template <>
struct Reader<std::uint32_t> : UnsignedReader<std::uint32_t> {};
template <>
struct Reader<std::uint16_t> : UnsignedReader<std::uint16_t> {};
template <>
struct Reader<std::uint8_t> : UnsignedReader<std::uint8_t> {};

template <class S>
struct SignedReader {
    static Result<S> read(const Value& v) {
        constexpr auto name = sizeof(S) == 8 ? "i64" : sizeof(S) == 4 ? "i32" : sizeof(S) == 2 ? "i16" : "i8";
        if (v.kind() == Value::Kind::Int) {
            if (v.as_int() < std::numeric_limits<S>::min()) return invalid_value(v, name);
            return static_cast<S>(v.as_int());
        }
        if (v.kind() == Value::Kind::UInt) {
            if (v.as_uint() > static_cast<std::uint64_t>(std::numeric_limits<S>::max())) return invalid_value(v, name);
            return static_cast<S>(v.as_uint());
        }
        return invalid_type(v, name);
    }
};

template <>
struct Reader<std::int64_t> : SignedReader<std::int64_t> {};
template <>
struct Reader<std::int32_t> : SignedReader<std::int32_t> {};

template <>
struct Reader<double> {
    static Result<double> read(const Value& v) {
        if (!v.is_number()) return invalid_type(v, "f64");
        return v.as_number();
    }
};

template <>
struct Reader<bool> {
    static Result<bool> read(const Value& v) {
        if (!v.is_bool()) return invalid_type(v, "a boolean");
        return v.as_bool();
    }
};

template <>
struct Reader<std::string> {
    static Result<std::string> read(const Value& v) {
        if (!v.is_string()) return invalid_type(v, "a string");
        return v.as_string();
    }
};

// Any JSON value, held for its content (keys sorted; a repeated key keeps its last value).
template <>
struct Reader<nlohmann::json> {
    static Result<nlohmann::json> read(const Value& v);
};

// Any JSON value in its exact form (member order and repeats kept), for values passed on untouched.
template <>
struct Reader<Value> {
    static Result<Value> read(const Value& v) { return v; }
};

template <class T>
struct Reader<std::optional<T>> {
    static Result<std::optional<T>> read(const Value& v) {
        if (v.is_null()) return std::optional<T>{};
        QX_TRY(T inner, Reader<T>::read(v));
        return std::optional<T>(std::move(inner));
    }
};

// An object read as a map from its keys; a key given again replaces the earlier value.
template <class T>
struct Reader<std::map<std::string, T>> {
    static Result<std::map<std::string, T>> read(const Value& v) {
        if (!v.is_object()) return invalid_type(v, "a map");
        std::map<std::string, T> out;
        for (const auto& [k, mv] : v.members()) {
            QX_TRY(T x, Reader<T>::read(mv));
            out.insert_or_assign(k, std::move(x));
        }
        return out;
    }
};

template <class T>
struct Reader<std::vector<T>> {
    static Result<std::vector<T>> read(const Value& v) {
        if (!v.is_array()) return invalid_type(v, "a sequence");
        std::vector<T> out;
        out.reserve(v.items().size());
        for (const auto& item : v.items()) {
            QX_TRY(T x, Reader<T>::read(item));
            out.push_back(std::move(x));
        }
        return out;
    }
};

// A record read from an object (by key) or from an array (by position, in declared order).
// Required: must be present. Default: takes its default when absent. Nullable: an optional value that is
// none when its key is absent, but whose position must still be filled (null) in the array form.
enum class Presence { Required, Default, Nullable };

// How a member that holds no value is written: as null, or left out together with its key.
enum class WhenAbsent { Null, Omitted };

// One member of a record: its key, how it is read and how it is written. A field whose member type has no
// ValueWriter reads only.
template <class T>
struct RecordField {
    std::string_view name;
    Presence presence;
    std::function<Result<void>(const Value&, T&)> read;
    std::function<void(Writer&, const T&, std::string_view key, WhenAbsent)> write;
    std::string_view written_name = {};  // the key written, where it is not the key read
    WhenAbsent when_absent = WhenAbsent::Null;

    std::string_view written_key() const { return written_name.empty() ? name : written_name; }
    // The same field, written under another key.
    RecordField written_as(std::string_view key) && {
        written_name = key;
        return std::move(*this);
    }
    // The same field, left out of the written record while it holds no value.
    RecordField omitted_when_absent() && {
        when_absent = WhenAbsent::Omitted;
        return std::move(*this);
    }
};

template <class M>
inline constexpr bool kIsOptional = false;
template <class M>
inline constexpr bool kIsOptional<std::optional<M>> = true;

template <class T, class M>
RecordField<T> field(std::string_view name, Presence presence, M T::*member) {
    RecordField<T> f{name,
                     presence,
                     [member](const Value& v, T& rec) -> Result<void> {
                         QX_TRY(auto x, Reader<M>::read(v));
                         rec.*member = std::move(x);
                         return ok();
                     },
                     {},
                     {},
                     WhenAbsent::Null};
    if constexpr (Writable<M>) {
        f.write = [member](Writer& w, const T& rec, std::string_view key, WhenAbsent absent) {
            const M& x = rec.*member;
            if constexpr (kIsOptional<M>) {
                if (!x && absent == WhenAbsent::Omitted) return;
            }
            w.key(key);
            write_value(w, x);
        };
    }
    return f;
}

// `defaults` holds every member's missing-key default; required members are checked for presence.
template <class T>
Result<T> read_record(const Value& v, std::string_view struct_name, const std::vector<RecordField<T>>& fields,
                      T defaults) {
    T rec = std::move(defaults);
    if (v.is_object()) {
        std::vector<bool> seen(fields.size(), false);
        for (const auto& [k, mv] : v.members()) {
            for (std::size_t f = 0; f < fields.size(); ++f) {
                if (fields[f].name != k) continue;
                if (seen[f]) return duplicate_field(k);
                seen[f] = true;
                QX_TRY_VOID(fields[f].read(mv, rec));
                break;
            }
        }
        for (std::size_t f = 0; f < fields.size(); ++f) {
            if (!seen[f] && fields[f].presence == Presence::Required) return missing_field(fields[f].name);
        }
        return rec;
    }
    if (v.is_array()) {
        const auto& items = v.items();
        for (std::size_t f = 0; f < fields.size(); ++f) {
            if (f < items.size()) {
                QX_TRY_VOID(fields[f].read(items[f], rec));
            } else if (fields[f].presence != Presence::Default) {
                return invalid_length(items.size(), "struct " + std::string(struct_name) + " with " +
                                                        std::to_string(fields.size()) + " elements");
            }
        }
        if (items.size() > fields.size()) return invalid_length(items.size(), "fewer elements in array");
        return rec;
    }
    return invalid_type(v, "struct " + std::string(struct_name));
}

// The same for a record that only a JSON object carries: the array form is another JSON type here.
template <class T>
Result<T> read_object_record(const Value& v, std::string_view struct_name, const std::vector<RecordField<T>>& fields,
                             T defaults) {
    if (!v.is_object()) return invalid_type(v, "struct " + std::string(struct_name));
    return read_record(v, struct_name, fields, std::move(defaults));
}

// Which JSON forms carry a record: an object only, or also an array of its member values in declared order.
enum class RecordForm { Object, ObjectOrArray };

// A record's one description, which both reads and writes it: its name in reading errors, the forms it is
// read from and its fields in declared order, which is also the order in which they are written.
template <class T>
struct RecordTable {
    std::string_view name;
    RecordForm form;
    std::vector<RecordField<T>> fields;
};

// Specialized for each record type that has a table, declaring `static const RecordTable<T>& table();`.
template <class T>
struct Record;

template <class T>
concept TableRecord = requires {
    { Record<T>::table() } -> std::same_as<const RecordTable<T>&>;
};

// A record read by the given table, which need not be its type's own: a type that several answers carry with
// different members keeps a table per reading.
template <class T>
Result<T> read_by(const Value& v, const RecordTable<T>& t) {
    if (t.form == RecordForm::Object) return read_object_record(v, t.name, t.fields, T{});
    return read_record(v, t.name, t.fields, T{});
}

// A list of records, each read by the given table.
template <class T>
Result<std::vector<T>> read_list_by(const Value& v, const RecordTable<T>& t) {
    if (!v.is_array()) return invalid_type(v, "a sequence");
    std::vector<T> out;
    out.reserve(v.items().size());
    for (const auto& item : v.items()) {
        QX_TRY(T x, read_by(item, t));
        out.push_back(std::move(x));
    }
    return out;
}

template <TableRecord T>
struct Reader<T> {
    static Result<T> read(const Value& v) { return read_by(v, Record<T>::table()); }
};

// A member holding a record, or a list of them, read by another table of its type than the type's own; such a
// field reads only.
template <class T, class R>
RecordField<T> field_by(std::string_view name, Presence presence, std::optional<R> T::*member,
                        const RecordTable<R>& (*table)()) {
    return RecordField<T>{name,
                          presence,
                          [member, table](const Value& v, T& rec) -> Result<void> {
                              if (v.is_null()) {
                                  rec.*member = std::nullopt;
                                  return ok();
                              }
                              QX_TRY(R x, read_by(v, table()));
                              rec.*member = std::move(x);
                              return ok();
                          },
                          {},
                          {},
                          WhenAbsent::Null};
}

template <class T, class R>
RecordField<T> field_by(std::string_view name, Presence presence, std::optional<std::vector<R>> T::*member,
                        const RecordTable<R>& (*table)()) {
    return RecordField<T>{name,
                          presence,
                          [member, table](const Value& v, T& rec) -> Result<void> {
                              if (v.is_null()) {
                                  rec.*member = std::nullopt;
                                  return ok();
                              }
                              QX_TRY(std::vector<R> x, read_list_by(v, table()));
                              rec.*member = std::move(x);
                              return ok();
                          },
                          {},
                          {},
                          WhenAbsent::Null};
}

// One JSON object of every field in declared order; each field must be writable.
template <class T>
void write_record(Writer& w, const T& rec, const std::vector<RecordField<T>>& fields) {
    w.begin_object();
    for (const auto& f : fields) f.write(w, rec, f.written_key(), f.when_absent);
    w.end_object();
}

template <TableRecord T>
struct ValueWriter<T> {
    static void write(Writer& w, const T& rec) { write_record(w, rec, Record<T>::table().fields); }
};

}  // namespace quindarex::json
