/*
 * Fills in the shell's Chinese texts. The markers {site} and {device} in the permission question
 * are plain text here; nothing in this function replaces them.
 */
#include "lib/shell_texts.hpp"

namespace zelt {

husk::ShellTexts shell_texts() {
  husk::ShellTexts texts;
  texts.offline = {"无法连接到服务器", "请检查网络连接。网络恢复后将自动重试。", "重试"};
  texts.crashed = {"页面意外终止", "页面在短时间内多次意外终止，已停止自动重新加载。", "重新加载"};
  texts.prompt_title = "权限请求";
  texts.prompt_question = "“{site}”想要使用你的{device}。";
  texts.unnamed_site = "此页面";
  texts.camera = "摄像头";
  texts.microphone = "麦克风";
  texts.camera_and_microphone = "摄像头和麦克风";
  texts.allow = "允许";
  texts.deny = "拒绝";
  return texts;
}

}  // namespace zelt
