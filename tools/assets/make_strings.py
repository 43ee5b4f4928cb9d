#!/usr/bin/python3
"""Writes Resources/data/str.plist, the game's string table.

The table is a property list whose root is an array of six dictionaries, each
keyed by message key:
  0 translated (bool): pick the text by device language; false = always base
  1 own font (bool): draw in the game's own thin font rather than the system font
  2 base text (English), 3 Japanese, 4 Korean, 5 Chinese (Simplified)

Line breaks are written into the longer texts so that each line fits the place
the game shows it in (alert body about 490 units wide at size 32, tutorial
message 550 units wide at size 34); Chinese, Japanese and Korean have no spaces
to wrap at.
"""

import os
import plistlib
import sys

# key: (translated, own font, English, Japanese, Korean, Chinese)
STRINGS = {
    # Alert title (size 52) over a dialog 520 wide.
    "ERROR": (True, True, "ERROR", "エラー", "오류", "错误"),
    # Alert bodies (size 32).
    "NETWORK_ERROR": (
        True, False,
        "Could not reach the server.\nPlease check your connection\nand try again.",
        "サーバーに接続できません。\n通信環境をご確認のうえ、\nもう一度お試しください。",
        "서버에 연결할 수 없습니다.\n네트워크 상태를 확인한 후\n다시 시도해 주세요.",
        "无法连接到服务器。\n请检查网络连接后\n再试一次。",
    ),
    "NO_STAGES": (
        True, False,
        "There are no new stages yet.\nPlease check back soon!",
        "新しいステージはまだありません。\nまた遊びに来てね！",
        "아직 새 스테이지가 없어요.\n조금만 기다려 주세요!",
        "暂时还没有新关卡。\n敬请期待！",
    ),
    "SAVE_FAILED": (
        True, False,
        "Your progress is not being\nsaved: the game's data folder\nis full or cannot be written.",
        "進行状況を保存できません。\nデータの保存先がいっぱいか、\n書き込みできない状態です。",
        "진행 상황을 저장할 수 없습니다.\n저장 공간이 가득 찼거나\n쓸 수 없는 상태입니다.",
        "无法保存游戏进度。\n数据文件夹已满\n或无法写入。",
    ),
    # Caption in the middle of each ball-size button (size 28); the price
    # ("%dpt") stands to its right.
    "NEED_POINT": (True, True, "COST", "消費", "소모", "消耗"),
    # Title above the ball-size choice (size 33).
    "SELECT_BALL": (True, True, "SELECT BALL SIZE", "ボールの大きさを選ぼう", "공 크기를 고르세요", "选择小球的大小"),
    # SHARE_SELECT_1 + "100" + SHARE_SELECT_2 (size 32, on the ball-size choice)
    # SHARE_CLEAR_1 + bonus + SHARE_SELECT_2 (size 30, in the share panel)
    "SHARE_SELECT_1": (True, False, "Share and get ", "シェアして", "공유하고 ", "分享即可获得"),
    "SHARE_SELECT_2": (True, False, " points!", "ポイントGET！", "포인트 획득!", "点能量！"),
    "SHARE_CLEAR_1": (True, False, "Share for ", "シェアで", "공유하면 ", "分享可得"),
    # Tutorial heading (size 48): the same word in every language.
    "TUTORIAL": (False, True, "TUTORIAL", "TUTORIAL", "TUTORIAL", "TUTORIAL"),
    # Tutorial messages (size 34, 550 wide).
    "TUTORIAL_1": (
        True, False,
        "Touch and slide to aim,\nthen let go to drop your ball.",
        "画面をタッチしてねらいを決め、\n指をはなすとボールが落ちるよ。",
        "화면을 터치해 위치를 정하고\n손을 떼면 공이 떨어져요.",
        "按住屏幕选好位置，\n松开手指小球就会落下。",
    ),
    "TUTORIAL_2": (
        True, False,
        "Drop your ball onto the\nwaiting ball to knock it down!",
        "止まっているボールに\n落としたボールを当てよう！",
        "떨어뜨린 공을\n멈춰 있는 공에 맞혀 보세요!",
        "让落下的小球\n击中静止的小球！",
    ),
    "TUTORIAL_3": (
        True, False,
        "Balls rise from below.\nHit them all before one\nescapes over the top!",
        "ボールが下から昇ってくるよ。\n上へにげられる前に当てよう！",
        "공이 아래에서 올라와요.\n위로 도망가기 전에 맞히세요!",
        "小球会从下方升起，\n在它们逃出顶部之前击中！",
    ),
    "TUTORIAL_4": (
        True, False,
        "A ball you hit falls and\nknocks into the others.\nUse it to set off a chain!",
        "当たったボールは落ちながら\nほかのボールにぶつかるよ。\n連鎖をねらおう！",
        "맞은 공은 떨어지면서\n다른 공과 부딪쳐요.\n연쇄를 노려 보세요!",
        "被击中的小球会落下，\n并撞向其他小球。\n试试连锁反应吧！",
    ),
    # Review prompt: title (size 52), body (size 32), button captions (size 36).
    "REVIEW": (True, True, "Enjoying Pomu+?", "レビューのお願い", "리뷰 부탁드려요", "给个好评吧"),
    "REVIEW_TEXT": (
        True, False,
        "If you like Pomu+, please\nleave a review in the store.\nIt helps us a lot!",
        "「Pomu+」を楽しんで\nいただけたら、ストアで\nレビューをお願いします！",
        "Pomu+가 마음에 드셨다면\n스토어에 리뷰를 남겨 주세요!",
        "如果喜欢「Pomu+」，\n请到商店给我们\n留个好评吧！",
    ),
    "YES": (True, True, "YES", "はい", "예", "是"),
    "NO": (True, True, "NO", "いいえ", "아니요", "否"),
    # Caption on the cover below the additional stages (size 32, 550 wide).
    "OPEN_SUNDAY": (
        True, False,
        "New stages arrive every Sunday!",
        "毎週日曜日に新ステージ追加！",
        "매주 일요일 새 스테이지 추가!",
        "每周日更新新关卡！",
    ),
}


def build_table():
    """The six dictionaries of the table, in index order."""
    table = [{} for _ in range(6)]
    for key, (translated, own_font, *texts) in STRINGS.items():
        if len(texts) != 4 or not all(isinstance(t, str) and t for t in texts):
            raise ValueError(f"{key}: needs four non-empty texts")
        table[0][key] = translated
        table[1][key] = own_font
        for index, text in enumerate(texts, start=2):
            table[index][key] = text
    return table


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = os.path.join(root, "Resources", "data", "str.plist")
    if len(sys.argv) > 1:
        out = sys.argv[1]
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "wb") as f:
        plistlib.dump(build_table(), f, fmt=plistlib.FMT_XML, sort_keys=True)
    print(f"wrote {out} ({len(STRINGS)} keys)")


if __name__ == "__main__":
    main()
