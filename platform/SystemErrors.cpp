/*
 * Turns the failure of a file step into the Japanese reason shown to the user. failureReason()
 * takes the error code the step left and has systemErrorReason() word it, which uses failureText()
 * for the causes it recognises; without a code it falls back on Qt's text.
 */
#include "platform/SystemErrors.h"

#include <QFileDevice>

namespace platform {

QString failureText(FileFailure failure)
{
    switch (failure) {
    case FileFailure::NoPermission:
        return QStringLiteral("アクセスが許可されていません");
    case FileFailure::NoSpace:
        return QStringLiteral("ディスクの空きが足りません");
    case FileFailure::OverQuota:
        return QStringLiteral("ディスクの使用量の上限（クォータ）を超えます");
    case FileFailure::ReadOnly:
        return QStringLiteral("読み取り専用のファイルシステムです");
    case FileFailure::ReadOnlyFile:
        return QStringLiteral("読み取り専用のファイルです");
    case FileFailure::NotFound:
        return QStringLiteral("ファイルまたはフォルダーが見つかりません");
    case FileFailure::IsDirectory:
        return QStringLiteral("ファイルではなくフォルダーです");
    case FileFailure::NotDirectory:
        return QStringLiteral("パスの途中にフォルダーでないものがあります");
    case FileFailure::TooManyOpenFiles:
        return QStringLiteral("開いているファイルが多すぎます");
    case FileFailure::InputOutput:
        return QStringLiteral("ディスクの読み書きでエラーが起きました（入出力エラー）");
    case FileFailure::NameTooLong:
        return QStringLiteral("ファイル名またはパスが長すぎます");
    case FileFailure::InUse:
        return QStringLiteral("ほかのプログラムが使用中です");
    case FileFailure::TooLarge:
        return QStringLiteral("ファイルが大きすぎます");
    case FileFailure::LinkLoop:
        return QStringLiteral("シンボリックリンクをたどりきれません（循環しています）");
    case FileFailure::BadName:
        return QStringLiteral("ファイル名に使えない文字が含まれています");
    }
    // Every enumerator returns above, so only a value outside the enum gets here. Leaving out a
    // default label lets the compiler warn when a new cause has no text.
    return {};
}

QString failureReason(const QFileDevice &file)
{
    // Even a harmless call could overwrite the code, so it is copied before errorString() is
    // asked.
    const int error = lastSystemError(); // first: nothing may touch it before
    return error ? systemErrorReason(error) : file.errorString();
}

} // namespace platform
