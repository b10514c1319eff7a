<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- SPDX-License-Identifier: GPL-3.0-or-later -->
<!-- SPDX-FileCopyrightText: 2026 The KOB authors -->
<!-- The program's English texts. The sources are the Japanese texts exactly as the program
     shows them; every one is translated, and a translation keeps the conversions (%s) of its
     source in their order. Edited by hand: lupdate cannot find these texts. -->
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>KOB</name>
    <!-- The form: the frames' titles -->
    <message>
        <source>色 調 調 整</source>
        <extracomment>group box around gamma and saturation</extracomment>
        <translation>Colour tone</translation>
    </message>
    <message>
        <source>出 力 形 式</source>
        <extracomment>group box around quality and size</extracomment>
        <translation>Output format</translation>
    </message>
    <!-- The form: the labels of the three fields -->
    <message>
        <source>ｶｰﾄﾞﾒﾃﾞｨｱﾄﾞﾗｲﾌﾞ</source>
        <extracomment>label of the input folder field; 60 dialog units wide</extracomment>
        <translation>Card drive</translation>
    </message>
    <message>
        <source>変換ﾌｧｲﾙ格納ﾌｫﾙﾀﾞ</source>
        <extracomment>label of the output folder field (folder for the converted files)</extracomment>
        <translation>Output folder</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ名先頭文字</source>
        <extracomment>label of the file name pattern (leading characters of the file name)</extracomment>
        <translation>Name prefix</translation>
    </message>
    <!-- The form: the buttons -->
    <message>
        <source>γ補正 (ＲＧＢ)</source>
        <extracomment>button 1027: gamma correction on or off</extracomment>
        <translation>Gamma (RGB)</translation>
    </message>
    <message>
        <source>彩度</source>
        <extracomment>button 1028: saturation on or off; 31 dialog units wide, too narrow for Saturation</extracomment>
        <translation>Chroma</translation>
    </message>
    <message>
        <source>画質</source>
        <extracomment>button 1037: JPEG quality on or off</extracomment>
        <translation>Quality</translation>
    </message>
    <message>
        <source>ｻｲｽﾞ変更</source>
        <extracomment>button 1035: reduction on or off</extracomment>
        <translation>Resize</translation>
    </message>
    <message>
        <source>変換開始</source>
        <extracomment>button 1020 when no run is active (start conversion)</extracomment>
        <translation>Start</translation>
    </message>
    <message>
        <source>中断</source>
        <extracomment>button 1020 during a run</extracomment>
        <translation>Abort</translation>
    </message>
    <message>
        <source>終了</source>
        <extracomment>button 1021</extracomment>
        <translation>Exit</translation>
    </message>
    <message>
        <source>参照</source>
        <extracomment>buttons 1002 and 1003; 25 dialog units wide, no room for an ellipsis</extracomment>
        <translation>Browse</translation>
    </message>
    <!-- The status shown over the preview while a picture is written -->
    <message>
        <source>コピー中</source>
        <extracomment>the file is copied unchanged</extracomment>
        <translation>Copying</translation>
    </message>
    <message>
        <source>彩度変換中</source>
        <extracomment>the saturation is being changed</extracomment>
        <translation>Changing chroma</translation>
    </message>
    <message>
        <source>画像出力中</source>
        <extracomment>the picture is being encoded and written</extracomment>
        <translation>Writing picture</translation>
    </message>
    <!-- The folder chooser's titles -->
    <message>
        <source>撮影した画像のあるフォルダを選択してください</source>
        <extracomment>title of the chooser of the input folder</extracomment>
        <translation>Choose the folder of the pictures taken</translation>
    </message>
    <message>
        <source>変換画像を格納するフォルダを選択してください</source>
        <extracomment>title of the chooser of the output folder</extracomment>
        <translation>Choose the folder for the converted pictures</translation>
    </message>
    <!-- The deletion question -->
    <message>
        <source>確認</source>
        <extracomment>caption of the deletion question</extracomment>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>このファイルを消去しますか？</source>
        <translation>Delete this file?</translation>
    </message>
    <message>
        <source>はい(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>いいえ(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
    <!-- The system's messages -->
    <message>
        <source>フォルダ【%s】が見つかりません</source>
        <extracomment>%s: the input folder</extracomment>
        <translation>The folder “%s” cannot be found</translation>
    </message>
    <message>
        <source>親フォルダがないため、このフォルダを作成できません</source>
        <extracomment>the output folder</extracomment>
        <translation>This folder cannot be created, because its parent folder does not exist</translation>
    </message>
    <message>
        <source>このサイズの画像ファイルはサポートしていません</source>
        <extracomment>a picture larger than MaxPixel</extracomment>
        <translation>Picture files of this size are not supported</translation>
    </message>
    <message>
        <source>一度に変換できる画像は９９９個までです</source>
        <translation>At most 999 pictures can be converted at a time</translation>
    </message>
    <message>
        <source>JPEGファイル【%s】を読み込めませんでした</source>
        <extracomment>%s: the picture's path</extracomment>
        <translation>The JPEG file “%s” could not be read</translation>
    </message>
    <message>
        <source>画像ファイル【%s】を読み込めませんでした</source>
        <extracomment>%s: the path of a picture of another format than JPEG (HEIC)</extracomment>
        <translation>The picture file “%s” could not be read</translation>
    </message>
    <message>
        <source>J６iファイル【%s】を作成できませんでした</source>
        <extracomment>%s: the new file's path</extracomment>
        <translation>The JPEG file “%s” could not be created</translation>
    </message>
    <message>
        <source>変換ファイルの格納フォルダが、画像のあるフォルダと同じです。別のフォルダを選んでください</source>
        <extracomment>the output folder is the input folder or one of its picture folders</extracomment>
        <translation>The folder for the converted files is a folder of the pictures. Choose another folder</translation>
    </message>
    <message>
        <source>前回の変換で書きかけのまま残ったファイルを%d個削除しました</source>
        <extracomment>%d: how many hidden or empty files a conversion that was killed left in the output folder</extracomment>
        <translation>%d unfinished files that an earlier conversion left were removed</translation>
    </message>
    <message>
        <source>この日付のファイル名はすべて使われています</source>
        <extracomment>the reason under a failed write: every number of the date's names is taken</extracomment>
        <translation>Every name of this date is already taken</translation>
    </message>
    <message>
        <source>変換を中止しました。残りの%d個の画像は変換されていません</source>
        <extracomment>%d: the pictures after the one whose write found the disk full or read-only</extracomment>
        <translation>The conversion was stopped. The remaining %d pictures were not converted</translation>
    </message>
    <message>
        <source>ファイル【%s】を消去できませんでした</source>
        <extracomment>%s: the picture's path</extracomment>
        <translation>The file “%s” could not be deleted</translation>
    </message>
    <message>
        <source>カードの内容が変わったため、ファイル【%s】を消去しませんでした</source>
        <extracomment>%s: the picture's path; the card was exchanged or the file replaced since it was shown</extracomment>
        <translation>The card has changed, so the file “%s” was not deleted</translation>
    </message>
    <message>
        <source>設定ファイル【%s】を読み込めませんでした。既定の設定を使い、このファイルは書き換えません</source>
        <extracomment>%s: the profile's path</extracomment>
        <translation>The settings file “%s” could not be read. The default settings are used, and this file is not overwritten</translation>
    </message>
    <message>
        <source>設定ファイル【%s】を保存できませんでした</source>
        <extracomment>%s: the profile's path</extracomment>
        <translation>The settings file “%s” could not be saved</translation>
    </message>
    <!-- The dialog of the other settings -->
    <message>
        <source>その他の設定</source>
        <extracomment>title of the dialog opened by F2 or a right-click on the form</extracomment>
        <translation>More settings</translation>
    </message>
    <message>
        <source>EXIFの向きに合わせて画像を回転する</source>
        <extracomment>check box: AutoRotate</extracomment>
        <translation>Turn pictures upright as their EXIF says</translation>
    </message>
    <message>
        <source>EXIF・XMP・ICCプロファイルを残す</source>
        <extracomment>check box: KeepExif, the metadata carried into re-encoded files</extracomment>
        <translation>Keep the EXIF, XMP and ICC profile</translation>
    </message>
    <message>
        <source>撮影場所（GPS）も残す</source>
        <extracomment>check box: KeepLocation, only with the one above</extracomment>
        <translation>Keep where the picture was taken (GPS)</translation>
    </message>
    <message>
        <source>日付</source>
        <extracomment>label of the drop-down of where a picture's date comes from</extracomment>
        <translation>Date</translation>
    </message>
    <message>
        <source>撮影日時（なければファイルの作成日時）</source>
        <extracomment>DateSource=1</extracomment>
        <translation>Date taken (else the file's creation time)</translation>
    </message>
    <message>
        <source>ファイルの作成日時</source>
        <extracomment>DateSource=0</extracomment>
        <translation>The file's creation time</translation>
    </message>
    <message>
        <source>最大画素数</source>
        <extracomment>label of MaxPixel, the largest picture decoded</extracomment>
        <translation>Largest picture (pixels)</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <extracomment>the dialog's cancel button</extracomment>
        <translation>Cancel</translation>
    </message>
    <!-- The description in the help of the window program -->
    <message>
        <source>カメラのメモリーカードのJPEG画像を、色調と出力形式を整えたJPEGファイルに変換します。</source>
        <translation>Converts the JPEG pictures of a camera's memory card into JPEG files
of the colour tone and output format set in the window.</translation>
    </message>
    <message>
        <source>コマンドラインから変換するには kob-batch を使います。</source>
        <translation>To convert from the command line, use kob-batch.</translation>
    </message>
    <!-- The second lines of two messages -->
    <message>
        <source>【%s】は %d x %d 画素で、MaxPixel=%lld が必要です</source>
        <extracomment>%s: the picture's file; its width and height as stored; the MaxPixel its decode needs</extracomment>
        <translation>“%s” is %d x %d pixels and needs MaxPixel=%lld</translation>
    </message>
    <message>
        <source>フォルダ【%s】</source>
        <extracomment>%s: the output folder that cannot be created</extracomment>
        <translation>Folder “%s”</translation>
    </message>
    <!-- What a screen reader reads for the controls that show no text -->
    <message>
        <source>画像一覧</source>
        <extracomment>list 1018, the pictures of the card</extracomment>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>プレビュー</source>
        <extracomment>pane 1019</extracomment>
        <translation>Preview</translation>
    </message>
    <message>
        <source>選択した画像。右ボタンで消去</source>
        <extracomment>the description of pane 1019</extracomment>
        <translation>The selected picture; a right click deletes it</translation>
    </message>
    <message>
        <source>進行状況</source>
        <extracomment>progress bar 1036</extracomment>
        <translation>Progress</translation>
    </message>
    <!-- The About box -->
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報</source>
        <extracomment>caption of the About box</extracomment>
        <translation>About KOB</translation>
    </message>
    <message>
        <source>(Linux 版  Qt 6, libjpeg-turbo)</source>
        <extracomment>the About box's platform line, 110 dialog units</extracomment>
        <translation>(for Linux  Qt 6, libjpeg-turbo)</translation>
    </message>
</context>
</TS>
