# The chain on the example hall, for run_example.sh and the package tests
# (sourced by bash): hallmesh, imagesource (the stand-in for the ray tracer)
# with one result file per seat, treatsel on seat 1, treatplan on all seats,
# hallview. The Windows package's run_example.cmd runs the same chain; its
# test holds the two to the same files.

example_seats=6

# example_program BIN NAME: the program NAME under BIN, in an installed
# layout (BIN/NAME) or in a build tree's (BIN/<its folder>/NAME).
example_program() {
  if [ -f "$1/$2" ]; then
    echo "$1/$2"
  else
    case $2 in
      imagesource | raygen) echo "$1/tools/$2/$2" ;;
      *) echo "$1/$2/$2" ;;
    esac
  fi
}

# run_example_chain BIN WORK: runs the chain in WORK, which holds the hall
# description rec.txt, with the programs under BIN; each program's console
# goes to WORK/<name>.log. A program that fails stops the chain with its
# status, after the end of its log.
run_example_chain() {
  local bin=$1 work=$2
  example_run "$bin" "$work" hallmesh || return
  example_run "$bin" "$work" imagesource --seats "$example_seats" || return
  example_run "$bin" "$work" treatsel || return
  example_run "$bin" "$work" treatplan || return
  example_run "$bin" "$work" hallview
}

# run_band_example BIN WORK: treatplan once more, for the design brief
# WORK/brief.toml, in WORK/bands with a copy of the mesh and the seats, and
# hallview there on its plan, as the chain runs them in WORK: plan.csv with
# the band columns, brief.toml beside it, and the pictures of the band plan.
run_band_example() {
  local bin=$1 work=$2
  rm -rf -- "$work/bands"
  mkdir -- "$work/bands"
  cp -R -- "$work/model.fre" "$work/sonwi" "$work/bands/"
  example_run "$bin" "$work/bands" treatplan --brief ../brief.toml || return
  example_run "$bin" "$work/bands" hallview
}

# example_run BIN WORK NAME [ARGUMENT...]
example_run() {
  local bin=$1 work=$2 name=$3 status=0 program
  shift 3
  program=$(example_program "$bin" "$name")
  echo "running $name${*:+ $*} ..."
  (cd "$work" && "$program" "$@" >"$name.log" 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$name ended with status $status; the end of $work/$name.log:"
    tail -n 5 "$work/$name.log"
  fi
  return "$status"
}
