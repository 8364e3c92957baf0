// The passwords a field carries (a log-in's, a password change's old and new ones, a bank
// request's fund and bank passwords), overwritten in a way the compiler keeps: said once,
// in the request, and wiped wherever else they land (an answer that would say them back,
// a copy made of it). Fields without passwords are left as they are.
#pragma once

#include <string.h>

#include <type_traits>
#include <utility>

#include "tradeapi/TradeApiStruct.h"

namespace TradeApi {

namespace detail {

template <class Field, class = void>
struct HasPassword : std::false_type {};
template <class Field>
struct HasPassword<Field, std::void_t<decltype(std::declval<Field&>().Password)>> : std::true_type {};
template <class Field, class = void>
struct HasBankPassword : std::false_type {};
template <class Field>
struct HasBankPassword<Field, std::void_t<decltype(std::declval<Field&>().BankPassWord)>> : std::true_type {};
template <class Field, class = void>
struct HasNewBankPassword : std::false_type {};
template <class Field>
struct HasNewBankPassword<Field, std::void_t<decltype(std::declval<Field&>().NewBankPassWord)>> : std::true_type {};
template <class Field, class = void>
struct HasPasswordChange : std::false_type {};
template <class Field>
struct HasPasswordChange<Field, std::void_t<decltype(std::declval<Field&>().OldPassword),
                                            decltype(std::declval<Field&>().NewPassword)>> : std::true_type {};
template <class Field, class = void>
struct HasOneTimePassword : std::false_type {};
template <class Field>
struct HasOneTimePassword<Field, std::void_t<decltype(std::declval<Field&>().OneTimePassword)>> : std::true_type {};

}  // namespace detail

// Whether the field carries a password of any kind.
template <class Field>
constexpr bool kCarriesPassword = detail::HasPassword<Field>::value || detail::HasBankPassword<Field>::value ||
                                  detail::HasNewBankPassword<Field>::value || detail::HasPasswordChange<Field>::value ||
                                  detail::HasOneTimePassword<Field>::value;

template <class Field>
void WipePasswords(Field& field) {
    if constexpr (detail::HasPassword<Field>::value) ::explicit_bzero(field.Password, sizeof field.Password);
    if constexpr (detail::HasBankPassword<Field>::value) ::explicit_bzero(field.BankPassWord, sizeof field.BankPassWord);
    if constexpr (detail::HasNewBankPassword<Field>::value)
        ::explicit_bzero(field.NewBankPassWord, sizeof field.NewBankPassWord);
    if constexpr (detail::HasPasswordChange<Field>::value) {
        ::explicit_bzero(field.OldPassword, sizeof field.OldPassword);
        ::explicit_bzero(field.NewPassword, sizeof field.NewPassword);
    }
    if constexpr (detail::HasOneTimePassword<Field>::value)
        ::explicit_bzero(field.OneTimePassword, sizeof field.OneTimePassword);
}

}  // namespace TradeApi
