// The Chinese texts of the errno values that files and folders meet.
#include "platform/SystemErrorText.h"

#include <cerrno>

namespace Platform {

std::string SystemErrorText(int error) {
    switch (error) {
    case ENOSPC: return "磁盘已满";
    case EDQUOT: return "超出了磁盘配额";
    case EFBIG: return "文件超出了允许的大小";
    case EACCES: return "没有访问权限";
    case EPERM: return "不允许此操作";
    case EROFS: return "文件系统只读";
    case ENOENT: return "文件或文件夹不存在";
    case ENOTDIR: return "路径中的一项不是文件夹";
    case EISDIR: return "这是一个文件夹";
    case EEXIST: return "已经存在";
    case ENOTEMPTY: return "文件夹不是空的";
    case ENAMETOOLONG: return "文件名太长";
    case ELOOP: return "符号链接的层数太多";
    case EIO: return "磁盘读写出错";
    case EBUSY: return "正被占用";
    case ETXTBSY: return "文件正被运行";
    case EXDEV: return "不能跨文件系统移动";
    case EMFILE:
    case ENFILE: return "打开的文件太多";
    case ENOMEM: return "内存不足";
    case EINVAL: return "参数无效";
    case ESTALE: return "网络文件已失效";
    case EAGAIN: return "资源暂时不可用";
    case EINTR: return "操作被中断";
    default: return "系统错误（错误码 " + std::to_string(error) + "）";
    }
}

}  // namespace Platform
