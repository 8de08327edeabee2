# bash completion for vxsearch and vxviewer                  -*- shell-script -*-
#
# Completes the options of both programs, the values of the options that take one of a few
# words (the Perform entries, the selection buttons, the answers, the host operations of
# --fail), files and folders where a path is expected. Needs nothing but bash itself.

_vxsearch_perform_names='show hide copy group export edit annotations delete'

_vxsearch_host_operations='KX.Advise KX.Unadvise KXRender.SetRenderLock KXRender.SetParam
  KXWindow.SetMouseMode KXWindow.SetCursorFile KXWindow.GetMouseInfo KXWindow.GetViewRect
  KXWindow.PixelToWorld KXCreator.CreatePolygon KXCreator.ObjectIDToItemID KXTree.GetNextItem
  KXTree.IsGroup KXTree.GetObject KXTree.FindItem KXTree.CreateGroup KXTree.CreateSubGroup
  KXTree.MoveItem KXTree.DeleteItem KXTree.SetVisibility KXTree.GetClientData
  KXTree.SetClientData KXTree.GetLayer KXTree.EditItems KXTree.EnableTreeUpdates
  KXObject.GetPosition KXObject.GetObjectID KXObject.GetAttributeText KXPolygon.AddPoint
  KXPolygon.SetPoint KXItem.SetOption KXItem.SetParam KXShapeExporter.Export'

_vxsearch_options='--layer --annotate --fields --query --select --perform --answer --output
  --selected --print-tree --script --fail --log-calls --print-state --eval --help'

_vxviewer_options='--layer --annotate --query --select --perform --answer --output
  --extent --sort --identify --screenshot --help'

# _vxsearch_reply WORDS: the words of WORDS that start with the current word.
_vxsearch_reply() {
  COMPREPLY=($(compgen -W "$1" -- "$cur"))
}

# _vxsearch_paths [-d]: the files (or with -d the folders) whose names start with the current
# word, quoted as file names.
_vxsearch_paths() {
  local IFS=$'\n'
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen "${1:--f}" -- "$cur"))
}

_vxsearch() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local options=$_vxsearch_options
  [[ ${COMP_WORDS[0]##*/} == vxviewer ]] && options=$_vxviewer_options
  COMPREPLY=()
  case $prev in
    --perform) _vxsearch_reply "$_vxsearch_perform_names"; return ;;
    --select) _vxsearch_reply 'all clear invert'; return ;;
    --answer) _vxsearch_reply 'yes no'; return ;;
    # The operation; a call number after a colon is the user's to type.
    --fail) _vxsearch_reply "$_vxsearch_host_operations"; return ;;
    --script)
      _vxsearch_paths
      [[ - == "$cur"* ]] && COMPREPLY+=(-)
      return ;;
    --output | --log-calls) _vxsearch_paths; return ;;
    --screenshot) _vxsearch_paths -d; return ;;
    # A layer name, a field, a query: nothing to offer.
    --layer | --annotate | --query | --extent | --sort | --identify) return ;;
  esac
  if [[ $cur == -* ]]; then
    _vxsearch_reply "$options"
  else
    _vxsearch_paths
  fi
}

complete -F _vxsearch vxsearch vxviewer
